#pragma once

#include "KIVMathVector.h"

/// The second partial derivatives of a surface at a point.
class KIV_EXPORT KIVMathPlateD2 {
public:
    KIVMathPlateD2(const KIVMathVector& duu, const KIVMathVector& duv, const KIVMathVector& dvv)
        : _duu(duu), _duv(duv), _dvv(dvv) {}

    const KIVMathVector& DUU() const { return _duu; }
    const KIVMathVector& DUV() const { return _duv; }
    const KIVMathVector& DVV() const { return _dvv; }

private:
    KIVMathVector _duu, _duv, _dvv;
};
