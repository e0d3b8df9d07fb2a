/*
 * Evaluates the misfit between x and a set of normals, together with its exact first and second
 * partial derivatives. Each formula first asks CanDivide about the power of |x|^2 in its
 * denominator: 1 for the value, 2 for the gradient, 3 for the second derivatives.
 */
#include "KIVPlaneByNormaleFunction.h"

#include "KIVIntegerPower.h"
#include "KIVZMDOutput.h"

namespace {

constexpr double kUndefined = -1e25;
constexpr double kMinDivisor = 1e-20;
constexpr double kMaxSquareGradient = 1e-14;

} // namespace

bool KIVPlaneByNormaleFunction::HasInput(const double* x) const {
    if (_normals && x) return true;
    KIVZMDOutput::GetOut() << " KIVPlaneByNormaleFunction PTR: null" << '\n';
    return false;
}

/// Whether that power of the squared length of x is a safe divisor.
bool KIVPlaneByNormaleFunction::CanDivide(const double* x, int power) const {
    if (!HasInput(x)) return false;
    // The test is on the power itself, so higher derivatives give up sooner. At |x|^2 = 1e-8 the
    // first two powers pass, but the third is 1e-24 and is refused.
    const bool vanishes = kiv::IntegerPower(KIVMathVector(x).SquareNorm(), power) < kMinDivisor;
    if (vanishes) KIVZMDOutput::GetOut() << " KIVPlaneByNormaleFunction vector: null" << '\n';
    return !vanishes;
}

double KIVPlaneByNormaleFunction::EvalSum(const double* x) const {
    if (!HasInput(x)) return kUndefined;
    double sum = 0;
    for (const KIVMathVector& n : *_normals) sum += kiv::IntegerPower(1 - n.Dot(KIVMathVector(x)), 2 * _exponent);
    return sum;
}

double KIVPlaneByNormaleFunction::Eval(const double* x) const {
    if (!CanDivide(x, 1)) return kUndefined;
    const double r2 = KIVMathVector(x).SquareNorm();
    // The penalty is 0 at unit length and grows both ways; for |x| = 2 it is w * 9 / 4.
    return EvalSum(x) + _weight * (r2 - 1) * (r2 - 1) / r2;
}

double KIVPlaneByNormaleFunction::EvalFirstDeriv(const int& i, const double* x) const {
    if (!CanDivide(x, 2)) return kUndefined;
    const KIVMathVector v(x);
    const int degree = 2 * _exponent;
    double sum = 0;
    for (const KIVMathVector& n : *_normals) sum += kiv::IntegerPower(1 - n.Dot(v), degree - 1) * n[i];
    // The penalty equals w (r2 - 2 + 1 / r2), whose derivative is 2 w x_i (1 - 1 / r4).
    const double r4 = kiv::IntegerPower(v.SquareNorm(), 2);
    return -degree * sum + 2 * _weight * x[i] * (r4 - 1) / r4;
}

double KIVPlaneByNormaleFunction::EvalSecondDeriv(const int& i, const int& j, const double* x) const {
    if (!CanDivide(x, 3)) return kUndefined;
    const KIVMathVector v(x);
    const int degree = 2 * _exponent;
    double sum = 0;
    for (const KIVMathVector& n : *_normals) sum += kiv::IntegerPower(1 - n.Dot(v), degree - 2) * n[i] * n[j];
    const double r2 = v.SquareNorm();
    // Differentiating the factor x[i] adds a term only when i == j; it is multiplied by r2 to
    // share the denominator r2^3.
    const double diagonal = i == j ? (r2 * r2 - 1) * r2 : 0;
    return degree * (degree - 1) * sum + 2 * _weight / kiv::IntegerPower(r2, 3) * (4 * x[i] * x[j] + diagonal);
}

bool KIVPlaneByNormaleFunction::IsStationary(const double* x) const {
    if (!HasInput(x)) return false;
    double squareGradient = 0;
    // Where x vanishes each derivative comes back as -1e25, so the sum is huge and the answer is
    // false.
    for (int i = 0; i < 3; ++i) squareGradient += kiv::IntegerPower(EvalFirstDeriv(i, x), 2);
    if (squareGradient < kMaxSquareGradient) return true;
    KIVZMDOutput::GetOut() << " grd non null " << squareGradient << '\n';
    return false;
}
