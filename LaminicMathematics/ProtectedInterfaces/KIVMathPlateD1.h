#pragma once

#include "KIVMathVector.h"

/// The first partial derivatives of a surface at a point.
class KIV_EXPORT KIVMathPlateD1 {
public:
    KIVMathPlateD1(const KIVMathVector& du, const KIVMathVector& dv) : _du(du), _dv(dv) {}

    const KIVMathVector& DU() const { return _du; }
    const KIVMathVector& DV() const { return _dv; }

private:
    KIVMathVector _du, _dv;
};
