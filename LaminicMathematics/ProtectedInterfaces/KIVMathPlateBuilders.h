#pragma once

/// @file
/// Builders of the linear constraints that geometric conditions put on a displacement F.
///
/// Each returns a new array that the caller releases, or null when memory runs out. They keep no state, so any
/// thread may call. Numbers are not checked: one that is not finite makes the solve fail.

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVIMathPlateLXYZCArray.h"
#include "KIVMathPlane.h"

/// Puts each of the `count` points points[i] + D^(idu,idv) F (uvs[i]) on the line.
/// Null when a pointer is; an array without elements for a count below 1.
KIV_EXPORT KIVIMathPlateLScalarCArray* CreateLScalarCArray(const KIVMathPoint2D* uvs, int count,
                                                           const KIVMathPoint* points, const KIVMathLine& line, int idu,
                                                           int idv);

/// The same for a plane.
KIV_EXPORT KIVIMathPlateLScalarCArray* CreateLScalarCArrayWithPlane(const KIVMathPoint2D* uvs, int count,
                                                                    const KIVMathPoint* points,
                                                                    const KIVMathPlane& plane, int idu, int idv);

/// Gives F one value, left free, at all `count` points. Null for a count below 1. With null `uvs`, the one element has
/// zero pinpoint constraints and a zero matrix, for the caller to fill.
KIV_EXPORT KIVIMathPlateLXYZCArray* CreateLXYZCArray(int count, const KIVMathPoint2D* uvs);

/// Weakens n pinpoint constraints along a curve to `nOut` hat-weighted sums of them: constraint j enters sum i with
/// the weight max(0, 1 - |j (nOut + 1) / (n + 1) - i|).
///
/// The result holds a reference on `ppcs`; when that is null, its one element is empty. Raises KIVStandard_Error
/// unless 0 <= nOut <= n.
KIV_EXPORT KIVIMathPlateLXYZCArray* CreateSampledCurveConstraint(KIVIMathPlatePPCArray* ppcs, int nOut);
