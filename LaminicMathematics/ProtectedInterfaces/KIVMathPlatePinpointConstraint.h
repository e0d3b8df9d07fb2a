#pragma once

#include "KIVMathPoint2D.h"
#include "KIVMathVector.h"

/// Fixes one partial derivative of a plate function F at one point: D^(Idu,Idv) F (Pnt2d) = Value.
///
/// A plain value. The orders are checked by the code that uses them.
class KIV_EXPORT KIVMathPlatePinpointConstraint {
public:
    /// F(0, 0) = 0.
    KIVMathPlatePinpointConstraint() = default;
    KIVMathPlatePinpointConstraint(const KIVMathPoint2D& uv, const KIVMathVector& value, int idu = 0, int idv = 0)
        : _value(value), _pnt2d(uv), _idu(idu), _idv(idv) {}

    const KIVMathVector& Value() const { return _value; }
    const KIVMathPoint2D& Pnt2d() const { return _pnt2d; }
    int Idu() const { return _idu; }
    int Idv() const { return _idv; }

    KIVMathVector& ChangeValue() { return _value; }
    KIVMathPoint2D& ChangePnt2d() { return _pnt2d; }
    int& ChangeIdu() { return _idu; }
    int& ChangeIdv() { return _idv; }

private:
    KIVMathVector _value;
    KIVMathPoint2D _pnt2d;
    int _idu = 0;
    int _idv = 0;
};
