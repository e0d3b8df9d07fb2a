/*
 * Extends the one-variable bases _u and _v to polynomials in two variables, whose coefficients are
 * reached through Index(d, i, j). ReduceDegree weighs each step with DropErrorU and DropErrorV,
 * both of which narrow MaxError to a single row or column of terms. ToCoefficients applies the
 * one-variable conversion twice, once per direction.
 */
#include "KIVMathJacobiPolynomialXY.h"

#include <cmath>
#include <limits>
#include <vector>

// Covers the terms with i >= nU or j >= nV, within the Jacobi parts. With both parts running from
// 2 to 5 and nU = nV = 4, that is 12 of 16 terms per component.
double KIVMathJacobiPolynomialXY::AverageError(int dimension, int nU, int nV,
                                               std::span<const double> coefficients) const {
    // The area of the square [-1, 1] x [-1, 1].
    constexpr double kShare = 4;
    return kiv::Norm(
        [&](const auto& add) {
            for (int d = 0; d < dimension; ++d)
                for (int j = _v->FirstJacobi(); j <= _v->WorkDegree(); ++j)
                    for (int i = std::max(_u->FirstJacobi(), j < nV ? nU : 0); i <= _u->WorkDegree(); ++i)
                        add(coefficients[Index(d, i, j)]);
        },
        kShare);
}

// Both ranges are inclusive and must start at FirstJacobi or above, where the tables of maxima
// begin. The previous error joins the norm like one more component: 3 with a new sum of 4 gives 5.
// An empty range adds nothing.
double KIVMathJacobiPolynomialXY::MaxError(int dimension, Range u, Range v, std::span<const double> coefficients,
                                           double previousError) const {
    return kiv::Norm([&](const auto& add) {
        add(previousError);
        for (int d = 0; d < dimension; ++d) {
            double sum = 0;
            for (int j = v.first; j <= v.last; ++j) {
                double row = 0;
                for (int i = u.first; i <= u.last; ++i)
                    row += std::abs(coefficients[Index(d, i, j)]) * _maxValueU[i - _u->FirstJacobi()];
                sum += row * _maxValueV[j - _v->FirstJacobi()];
            }
            add(sum);
        }
    });
}

double KIVMathJacobiPolynomialXY::DropErrorU(int dimension, int degreeU, int degreeV,
                                             std::span<const double> coefficients) const {
    return MaxError(dimension, {degreeU, degreeU}, {_v->FirstJacobi(), degreeV}, coefficients);
}

double KIVMathJacobiPolynomialXY::DropErrorV(int dimension, int degreeU, int degreeV,
                                             std::span<const double> coefficients) const {
    return MaxError(dimension, {_u->FirstJacobi(), degreeU}, {degreeV, degreeV}, coefficients);
}

// Greedily lowers the direction that leaves the smaller error, U on a tie. From error 0 with
// tolerance 6, drops costing 3 in U and 4 in V lower U first; if V still costs 4 and U now 8, V
// follows with hypot(3, 4) = 5. The minimum degrees must be at least FirstJacobi - 1, so that only
// Jacobi terms are dropped.
void KIVMathJacobiPolynomialXY::ReduceDegree(int dimension, int minDegreeU, int minDegreeV,
                                             std::span<const double> coefficients, double tolerance, double& error,
                                             int& degreeU, int& degreeV) const {
    constexpr double kBarred = std::numeric_limits<double>::infinity();
    for (;;) {
        const double afterU =
            degreeU > minDegreeU ? std::hypot(error, DropErrorU(dimension, degreeU, degreeV, coefficients)) : kBarred;
        const double afterV =
            degreeV > minDegreeV ? std::hypot(error, DropErrorV(dimension, degreeU, degreeV, coefficients)) : kBarred;
        const bool lowersV = afterU > afterV;
        const double after = lowersV ? afterV : afterU;
        // Written as a negation so that NaN also stops the loop, as does infinity when both
        // directions are barred.
        if (!(after < tolerance)) return;
        error = after;
        --(lowersV ? degreeV : degreeU);
    }
}

void KIVMathJacobiPolynomialXY::ToCoefficients(int dimension, int degreeU, int degreeV,
                                               std::span<const double> coefficients, std::span<double> powers) const {
    const int nbU = degreeU + 1, nbV = degreeV + 1;
    std::vector<double> source(nbU * nbV), converted(nbU * nbV);
    for (int d = 0; d < dimension; ++d) {
        for (int i = 0; i < nbU; ++i)
            for (int j = 0; j < nbV; ++j) source[i * nbV + j] = coefficients[Index(d, i, j)];
        // The nbV coefficients sharing a U index pass as the components of one member, so a single
        // call converts all columns.
        _u->ToCoefficients(nbV, degreeU, source, converted);
        // Transposes, since the V conversion needs the V index outermost. The result keeps this
        // layout: with degrees 2 and 1, the term in u^2 v is at 1 * 3 + 2 = 5 within its
        // component.
        for (int i = 0; i < nbU; ++i)
            for (int j = 0; j < nbV; ++j) source[j * nbU + i] = converted[i * nbV + j];
        _v->ToCoefficients(nbU, degreeV, source, powers.subspan(d * nbU * nbV));
    }
}
