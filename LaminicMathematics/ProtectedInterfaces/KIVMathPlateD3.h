/*
 * Carries a surface's third derivatives by value into the G3 constraints; mixed partials count as
 * equal whatever their order, so four vectors cover all eight.
 */
#pragma once

#include "KIVMathVector.h"

/// The third partial derivatives of a surface at a point.
class KIV_EXPORT KIVMathPlateD3 {
public:
    // The order runs from pure u to pure v; all four share one type, so swapped arguments still
    // compile.
    KIVMathPlateD3(const KIVMathVector& duuu, const KIVMathVector& duuv, const KIVMathVector& duvv,
                   const KIVMathVector& dvvv)
        : _duuu(duuu), _duuv(duuv), _duvv(duvv), _dvvv(dvvv) {}

    const KIVMathVector& DUUU() const { return _duuu; }
    const KIVMathVector& DUUV() const { return _duuv; }
    const KIVMathVector& DUVV() const { return _duvv; }
    const KIVMathVector& DVVV() const { return _dvvv; }

private:
    KIVMathVector _duuu, _duuv, _duvv, _dvvv;
};
