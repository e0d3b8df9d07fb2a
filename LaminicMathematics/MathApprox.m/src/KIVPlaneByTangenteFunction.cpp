/*
 * Evaluates a function that is small when x is perpendicular to a set of tangents, with its exact
 * first and second partial derivatives. The term w / |x|^2 grows as x shrinks, which for a
 * positive weight keeps the zero vector from being a minimum. A refused evaluation reports and
 * gives 0.
 */
#include "KIVPlaneByTangenteFunction.h"

#include "KIVIntegerPower.h"
#include "KIVMathReport.h"
#include "KIVZMDOutput.h"

namespace {

constexpr double kScale = 1.22;
constexpr double kMinDivisor = 1e-20;

} // namespace

bool KIVPlaneByTangenteFunction::HasInput(const double* x) const {
    if (_tangents && x) return true;
    KIV_REPORT_NULL(0);
    return false;
}

bool KIVPlaneByTangenteFunction::CanDivide(const double* x, std::string_view complaint) const {
    if (!HasInput(x)) return false;
    // The limit is on |x|^2 for every formula, so it refuses lengths below 1e-10.
    const bool vanishes = KIVMathVector(x).SquareNorm() < kMinDivisor;
    if (vanishes) KIVZMDOutput::GetOut() << complaint << '\n';
    return !vanishes;
}

double KIVPlaneByTangenteFunction::EvalSum(const double* x) const {
    if (!HasInput(x)) return 0;
    double sum = 0;
    // For unit vectors the scaled product passes 1 once t.x exceeds about 0.82; such terms grow
    // with the exponent, the others fade.
    for (const KIVMathVector& t : *_tangents) sum += kiv::IntegerPower(kScale * t.Dot(KIVMathVector(x)), 2 * _exponent);
    return sum;
}

double KIVPlaneByTangenteFunction::Eval(const double* x) const {
    if (!CanDivide(x, "KIVPlaneByTangenteFunction::Eval division par 0")) return 0;
    return EvalSum(x) + _weight / KIVMathVector(x).SquareNorm();
}

double KIVPlaneByTangenteFunction::EvalFirstDeriv(const int& i, const double* x) const {
    if (!CanDivide(x, "KIVPlaneByTangenteFunction::EvalFirstDeriv division par 0")) return 0;
    const KIVMathVector v(x);
    const int degree = 2 * _exponent;
    double sum = 0;
    for (const KIVMathVector& t : *_tangents) sum += kiv::IntegerPower(kScale * t.Dot(v), degree - 1) * t[i];
    // The chain rule brings out one factor kScale, and w / r2 contributes -2 w x_i / r2^2.
    return degree * kScale * sum - 2 * _weight * x[i] / kiv::IntegerPower(v.SquareNorm(), 2);
}

double KIVPlaneByTangenteFunction::EvalSecondDeriv(const int& i, const int& j, const double* x) const {
    if (!CanDivide(x, "KIVPlaneByTangenteFunction::EvalSecondDeriv division par 0")) return 0;
    const KIVMathVector v(x);
    const int degree = 2 * _exponent;
    double sum = 0;
    for (const KIVMathVector& t : *_tangents) sum += kiv::IntegerPower(kScale * t.Dot(v), degree - 2) * t[i] * t[j];
    const double r2 = v.SquareNorm();
    // At x = (1, 0, 0) with i = j = 0 the weight part is w (8 - 2) = 6 w, the second derivative of
    // w / x^2 at 1.
    return degree * (degree - 1) * kScale * kScale * sum +
           _weight / (r2 * r2) * (8 * x[i] * x[j] / r2 - (i == j ? 2 : 0));
}
