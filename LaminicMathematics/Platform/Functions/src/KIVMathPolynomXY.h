#pragma once

#include "KIVMathFunctionXY.h"

#include <vector>

/// A polynomial of two variables in power form, with all its derivatives.
class KIVMathPolynomXY final : public KIVMathFunctionXY {
public:
    /// Copies the coefficients; that of x^i y^j is number i * (degreeY + 1) + j.
    KIVMathPolynomXY(int degreeX, int degreeY, const double* coefficients);

    double Eval(double x, double y) const override;

private:
    double EvalDeriv(double x, double y, int orderX, int orderY) const override;

    int _degreeX;
    int _degreeY;
    std::vector<double> _coefficients;
};
