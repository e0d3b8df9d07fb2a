#include "KIVMathPolynomXY.h"

namespace {

/// A derivative, by Horner's rule, of the polynomial whose coefficients the given function supplies.
template <class Coefficient>
double Derivative(double t, int degree, int order, Coefficient coefficient) {
    double value = 0;
    for (int power = degree; power >= order; --power) {
        double term = coefficient(power);
        for (int k = 0; k < order; ++k) term *= power - k;
        value = value * t + term;
    }
    return value;
}

} // namespace

KIVMathPolynomXY::KIVMathPolynomXY(int degreeX, int degreeY, const double* coefficients)
    : _degreeX(degreeX), _degreeY(degreeY), _coefficients(coefficients, coefficients + (degreeX + 1) * (degreeY + 1)) {}

double KIVMathPolynomXY::Eval(double x, double y) const {
    return EvalDeriv(x, y, 0, 0);
}

double KIVMathPolynomXY::EvalDeriv(double x, double y, int orderX, int orderY) const {
    return Derivative(x, _degreeX, orderX, [&](int i) {
        return Derivative(y, _degreeY, orderY, [&](int j) { return _coefficients[i * (_degreeY + 1) + j]; });
    });
}
