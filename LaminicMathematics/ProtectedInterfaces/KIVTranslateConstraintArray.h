#pragma once

/// @file
/// Turns constraints on a displacement F into constraints on S + F - origin, for a surface S = (fx, fy, fz).
///
/// Each function returns a new array, which the caller releases, in which the matching derivative of S - origin is
/// added to every pinpoint value; null for a null or empty array, or when memory runs out. The input is not changed.
///
/// A derivative order that is negative, or above 3 in total, throws KIVMathInputError 0x20007. A null function, and a
/// linear constraint without coefficients, are failed assertions (KIVError). No state is kept, so any thread may call.
/// Numbers are not checked: one that is not finite makes the solve fail.

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVIMathPlateLXYZCArray.h"
#include "KIVMathFunctionXY.h"

/// Translates pinpoint constraints.
KIV_EXPORT KIVIMathPlatePPCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                                      const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                                      KIVIMathPlatePPCArray* array);

/// Translates linear-scalar constraints.
KIV_EXPORT KIVIMathPlateLScalarCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                                           const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                                           KIVIMathPlateLScalarCArray* array);

/// Translates linear-XYZ constraints.
KIV_EXPORT KIVIMathPlateLXYZCArray* TranslateConstraint(const KIVMathFunctionXY* fx, const KIVMathFunctionXY* fy,
                                                        const KIVMathFunctionXY* fz, const KIVMathPoint& origin,
                                                        KIVIMathPlateLXYZCArray* array);
