#pragma once

#include "KIVMathJacobiPolynomialX.h"

/// The product of a U basis and a V basis, on the square [-1, 1] x [-1, 1].
///
/// Coefficients lie where Index says. Errors are Euclidean norms over the components, and count only the terms that
/// belong to the Jacobi part in both directions.
class KIVMathJacobiPolynomialXY {
public:
    /// The indexes first to last, both included.
    struct Range {
        int first;
        int last;
    };

    KIVMathJacobiPolynomialXY() = default;
    KIVMathJacobiPolynomialXY(const Handle_KIVMathJacobiPolynomialX& u, const Handle_KIVMathJacobiPolynomialX& v)
        : _u(u), _v(v), _maxValueU(u->MaxValue()), _maxValueV(v->MaxValue()) {}

    /// The place of member i in U and j in V of component d.
    int Index(int d, int i, int j) const { return (d * (_v->WorkDegree() + 1) + j) * (_u->WorkDegree() + 1) + i; }

    /// The root mean square of the terms outside the first nU x nV.
    double AverageError(int dimension, int nU, int nV, std::span<const double> coefficients) const;
    /// A bound of a block of terms, added in quadrature to a previous error.
    double MaxError(int dimension, Range u, Range v, std::span<const double> coefficients,
                    double previousError = 0) const;

    /// A bound of what is lost by lowering the degree in U, or in V, by one.
    double DropErrorU(int dimension, int degreeU, int degreeV, std::span<const double> coefficients) const;
    double DropErrorV(int dimension, int degreeU, int degreeV, std::span<const double> coefficients) const;

    /// Lowers the degrees towards their minima, the cheaper one first, while the error stays below the tolerance.
    void ReduceDegree(int dimension, int minDegreeU, int minDegreeV, std::span<const double> coefficients,
                      double tolerance, double& error, int& degreeU, int& degreeV) const;

    /// Writes the terms up to the given degrees in power form: s^i t^j of component d at
    /// (d * (degreeV + 1) + j) * (degreeU + 1) + i.
    void ToCoefficients(int dimension, int degreeU, int degreeV, std::span<const double> coefficients,
                        std::span<double> powers) const;

private:
    Handle_KIVMathJacobiPolynomialX _u;
    Handle_KIVMathJacobiPolynomialX _v;
    std::span<const double> _maxValueU;
    std::span<const double> _maxValueV;
};
