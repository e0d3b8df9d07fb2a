/*
 * Evaluates polynomials with vector coefficients, solves two-point Hermite problems and picks a
 * number of points and a working degree from a table. The evaluators for one and two variables end
 * in the same Horner loop, which reads coefficients grouped by power, lowest first, and writes
 * results grouped by derivative order. Both Hermite methods solve the same matrix of end
 * conditions by LU, and HermiteInterpolate stores its coefficients in the grouping that the
 * evaluators read.
 */
#include "KIVPLib.h"

#include "KIVPLib_ChangeDim.h"
#include "KIVmath_Kernels.h"
#include "KIVmath_LUSolver.h"

#include <array>
#include <type_traits>

namespace {

constexpr double kMaxHermiteEnd = 100;
// Serves both as the least |a| + |b| and as the least ratio of |b - a| to that sum.
constexpr double kMinHermiteSize = 0.01;
constexpr double kMinHermitePivot = 1e-10;

/// Horner's rule from the leading block down. Dimension is int, or a constant for which the loops unroll.
template <class Dimension>
void Horner(double u, int nbDerivatives, int degree, Dimension dimension, const double* block, double* results) {
    const int size = dimension;
    std::copy_n(block, size, results);
    std::fill_n(results + size, nbDerivatives * size, 0.0);
    for (int power = degree - 1; power >= 0; --power) {
        block -= size;
        // Orders go downwards, and the value comes last, because each row needs the row below it
        // as the previous power left it. For 1 + 2x + 3x^2 at u = 2, (value, slope) goes from (3,
        // 0) to (8, 3) to (17, 14).
        for (int order = nbDerivatives; order >= 1; --order) {
            double* derivative = results + order * size;
            for (int c = 0; c < size; ++c) derivative[c] = order * derivative[c - size] + u * derivative[c];
        }
        for (int c = 0; c < size; ++c) results[c] = u * results[c] + block[c];
    }
}

void Evaluate(double u, int derivOrder, int degree, int dimension, const double* coeffs, int leading, double* results) {
    // Must come before the clamp, whose bounds would be reversed for a negative degree. Orders
    // above the degree are cut off there, so their rows of the results are not written.
    if (degree < 0 || dimension < 0) KIVStandard_Error::Raise();
    const auto run = [&](auto size) {
        Horner(u, std::clamp(derivOrder, 0, degree), degree, size, coeffs + leading, results);
    };
    switch (dimension) {
    case 1: return run(std::integral_constant<int, 1>());
    case 2: return run(std::integral_constant<int, 2>());
    case 3: return run(std::integral_constant<int, 3>());
    default: return run(dimension);
    }
}

/// Writes, from the given row on, the derivatives 0 to maxOrder at t of the powers of the variable.
void SetEndRows(KIVmath_Matrix& conditions, int firstRow, double t, int maxOrder) {
    for (int order = 0; order <= maxOrder; ++order) {
        double power = 1;
        // Lower exponents vanish after that many derivations and keep the zero of the matrix. For
        // order 2 and exponent 3 the entry is 3 * 2 * t.
        for (int exponent = order; exponent < conditions.ColNumber(); ++exponent, power *= t) {
            double factor = 1;
            for (int k = 0; k < order; ++k) factor *= exponent - k;
            conditions(firstRow + order, exponent) = factor * power;
        }
    }
}

/// Maps power coefficients to the derivatives at a, then to those at b. Indexed from 0.
KIVmath_Matrix EndConditions(double a, double b, int aOrder, int bOrder) {
    const int degree = aOrder + bOrder + 1;
    KIVmath_Matrix conditions(0, degree, 0, degree, 0.0);
    SetEndRows(conditions, 0, a, aOrder);
    SetEndRows(conditions, aOrder + 1, b, bOrder);
    return conditions;
}

} // namespace

void KIVPLib::EvalPolynomial(double u, int derivOrder, int degree, int dimension, const double& coeffs,
                             double& results) {
    Evaluate(u, derivOrder, degree, dimension, &coeffs, degree * dimension, &results);
}

void KIVPLib::NoDerivativeEvalPolynomial(double u, int degree, int dimension, int degreeTimesDim, const double& coeffs,
                                         double& results) {
    Evaluate(u, 0, degree, dimension, &coeffs, degreeTimesDim, &results);
}

void KIVPLib::EvalPoly2Var(double u, double v, int uOrder, int vOrder, int uDegree, int vDegree, int dimension,
                           const double& coeffs, double& results) {
    // The coefficients of one power of u form a whole polynomial in v, so the first pass treats
    // them as a single wide vector. With vDegree 2 and dimension 3 a row has 9 numbers, and the
    // term u * v^2 starts at 9 + 6 = 15. The matrices start at zero, so an order above the degree
    // gives zero.
    const int rowSize = (vDegree + 1) * dimension;
    KIVmath_Matrix alongU(0, uOrder, 0, rowSize - 1, 0.0);
    KIVmath_Matrix alongV(0, vOrder, 0, dimension - 1, 0.0);
    EvalPolynomial(u, uOrder, uDegree, rowSize, coeffs, alongU(0, 0));
    EvalPolynomial(v, vOrder, vDegree, dimension, alongU(uOrder, 0), alongV(0, 0));
    std::copy_n(&alongV(vOrder, 0), dimension, &results);
}

unsigned int KIVPLib::HermiteCoefficients(double a, double b, int aOrder, int bOrder, KIVmath_Matrix& basis) {
    const double size = std::abs(a) + std::abs(b);
    if (aOrder < 0 || bOrder < 0 || std::abs(a) > kMaxHermiteEnd || std::abs(b) > kMaxHermiteEnd) return 0;
    // The negated test also turns away NaN, and it keeps the division from a zero size. Ends 10
    // and 10.1 fail the second test: 0.1 / 20.1 is about 0.005.
    if (!(size >= kMinHermiteSize) || std::abs(b - a) / size < kMinHermiteSize) return 0;

    const KIVmath_LUSolver solver(EndConditions(a, b, aOrder, bOrder), kMinHermitePivot);
    if (!solver.IsDone()) return 0;
    const int nbConditions = aOrder + bOrder + 2;
    // Each row of the basis is the polynomial that meets one condition with 1 and the others with
    // 0. For ends 0 and 1 with both orders 0, the rows are (1, -1) and (0, 1), that is 1 - x and
    // x.
    for (int condition = 1; condition <= nbConditions; ++condition) {
        KIVmath_Vector polynomial(1, nbConditions, 0.0);
        polynomial(condition) = 1;
        solver.Solve(polynomial);
        basis.SetRow(condition, polynomial);
    }
    return 1;
}

unsigned int KIVPLib::HermiteInterpolate(int dimension, double a, double b, int aOrder, int bOrder,
                                         const KIVTColStd_Array2OfReal& aValues, const KIVTColStd_Array2OfReal& bValues,
                                         KIVTColStd_Array1OfReal& coeffs) {
    if (aOrder < 0 || bOrder < 0) return 0;
    const KIVmath_LUSolver solver(EndConditions(a, b, aOrder, bOrder), kiv::kMinPivot);
    KIVmath_Vector polynomial(0, aOrder + bOrder + 1);
    bool isFinite = true;
    for (int component = 1; component <= dimension; ++component) {
        for (int order = 0; order <= aOrder; ++order) polynomial(order) = aValues(component, order);
        for (int order = 0; order <= bOrder; ++order) polynomial(aOrder + 1 + order) = bValues(component, order);
        solver.Solve(polynomial);
        // A component that is not finite makes the result 0, but the loop goes on and still writes
        // the coefficients of every component.
        isFinite = isFinite && kiv::AllFinite(polynomial.Items());
        for (int power = 0; power <= polynomial.Upper(); ++power)
            coeffs(dimension * power + component - 1) = polynomial(power);
    }
    return isFinite;
}

void KIVPLib::JacobiParameters(KIVGeomAbs_Shape continuity, int maxDegree, int code, int& nbPoints, int& workDegree) {
    constexpr std::array kNbPoints = {8, 10, 15, 20, 25, 30, 40, 50, 61}; // for the codes -5 to -1 and 1 to 4

    if (continuity != KIVGeomAbs_C0 && continuity != KIVGeomAbs_C1 && continuity != KIVGeomAbs_C2)
        KIVStandard_Error::Raise("Invalid ConstraintOrder");
    const int level = continuity / 2;
    const int margin = code < 1 ? 6 : 9;
    // The upper limit keeps the sum below from overflowing.
    if (maxDegree < 2 * level + 1 || maxDegree > INT_MAX - margin) KIVStandard_Error::Raise("Invalid MaxDegree");

    workDegree = maxDegree + margin;
    // Finds the first count strictly above the working degree, so 60 is the highest that passes.
    // With maxDegree 14 and code -3 the working degree is 20, which gives 25; the code alone asks
    // for 15, so nbPoints is 25.
    const auto forDegree = std::upper_bound(kNbPoints.begin(), kNbPoints.end(), workDegree);
    if (forDegree == kNbPoints.end()) KIVStandard_Error::Raise("Invalid MaxDegree");
    // Guards the index below, which skips the missing code 0: -5 to -1 map to 0 to 4, and 1 to 4
    // map to 5 to 8.
    if (code < -5 || code == 0 || code > 4) KIVStandard_Error::Raise("Invalid Code");
    nbPoints = std::max(*forDegree, kNbPoints[code < 0 ? code + 5 : code + 4]);
}

KIVTColStd_Array1OfReal& KIVPLib::NoWeights() {
    static KIVTColStd_Array1OfReal none(1, 0);
    return none;
}

void KIVPLib::InternalBinomial(int, int&, void*&) {
    KIV_THROW(KIVMathInternalError());
}

template void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVTColgp_Array1OfPnt&);
template void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVTColgp_Array1OfPnt2d&);
template void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVTColgp_Array1OfPnt&, KIVTColStd_Array1OfReal&);
template void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVTColgp_Array1OfPnt2d&, KIVTColStd_Array1OfReal&);
template void KIVPLib::SetPoles(const KIVTColgp_Array1OfPnt&, KIVTColStd_Array1OfReal&);
template void KIVPLib::SetPoles(const KIVTColgp_Array1OfPnt2d&, KIVTColStd_Array1OfReal&);
template void KIVPLib::SetPoles(const KIVTColgp_Array1OfPnt&, const KIVTColStd_Array1OfReal&, KIVTColStd_Array1OfReal&);
template void KIVPLib::SetPoles(const KIVTColgp_Array1OfPnt2d&, const KIVTColStd_Array1OfReal&,
                                KIVTColStd_Array1OfReal&);
