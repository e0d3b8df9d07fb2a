#pragma once

#include "KIVZMDVirtual.h"

/// A real function of two variables, implemented by the caller.
///
/// Override Eval and the derivatives that will be asked for; the others throw KIVMathInternalError.
class KIV_EXPORT KIVMathFunctionXY : public KIVZMDVirtual {
public:
    virtual double Eval(double x, double y) const = 0;

    virtual double EvalFirstDerivX(double x, double y) const { return EvalDeriv(x, y, 1, 0); }
    virtual double EvalFirstDerivY(double x, double y) const { return EvalDeriv(x, y, 0, 1); }
    virtual double EvalSecondDerivX2(double x, double y) const { return EvalDeriv(x, y, 2, 0); }
    virtual double EvalSecondDerivXY(double x, double y) const { return EvalDeriv(x, y, 1, 1); }
    virtual double EvalSecondDerivY2(double x, double y) const { return EvalDeriv(x, y, 0, 2); }
    virtual double EvalThirdDerivX3(double x, double y) const { return EvalDeriv(x, y, 3, 0); }
    virtual double EvalThirdDerivX2Y(double x, double y) const { return EvalDeriv(x, y, 2, 1); }
    virtual double EvalThirdDerivXY2(double x, double y) const { return EvalDeriv(x, y, 1, 2); }
    virtual double EvalThirdDerivY3(double x, double y) const { return EvalDeriv(x, y, 0, 3); }

protected:
    /// Serves every derivative that is not overridden: a function with one formula for them all overrides only this.
    virtual double EvalDeriv(double x, double y, int orderX, int orderY) const;
};
