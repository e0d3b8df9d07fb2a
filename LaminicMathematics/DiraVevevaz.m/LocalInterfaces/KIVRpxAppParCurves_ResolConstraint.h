#pragma once

#include "KIVRpxAppParCurves_ConstraintCouple.h"

/// What a list of constraint couples asks of a fit of the samples firstPoint to lastPoint.
struct KIVRpxAppParCurves_ResolConstraint {
    /// An end takes the code of the first couple that names it, or else that of the last couple.
    KIVRpxAppParCurves_ResolConstraint(const Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple& couples,
                                       int firstPoint, int lastPoint) {
        if (!couples) return;
        first = last = couples->Value(couples->Upper()).Constraint();
        for (int k = couples->Upper(); k >= couples->Lower(); --k) {
            const int point = couples->Value(k).PointIndex(), code = couples->Value(k).Constraint();
            if (point == firstPoint) first = code;
            if (point == lastPoint) last = code;
            if (point != firstPoint && point != lastPoint && code >= kiv::kPass) hasInterior = true;
        }
    }

    /// Constraints on other samples than the ends are not supported: throws KIVMathInternalError when there is one.
    void ResolveInterior() const {
        if (hasInterior) KIV_THROW(KIVMathInternalError());
    }

    int first = kiv::kNoConstraint;
    int last = kiv::kNoConstraint;
    bool hasInterior = false;
};
