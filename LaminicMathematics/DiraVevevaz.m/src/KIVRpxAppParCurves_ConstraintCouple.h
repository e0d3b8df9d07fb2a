#pragma once

#include "KIVTCollection_Array1.h"

namespace kiv {

// What a curve must do at a sample. Each code includes those before it, and is the number of poles that it fixes.
constexpr int kNoConstraint = 0;
constexpr int kPass = 1;
constexpr int kTangency = 2;
constexpr int kCurvature = 3;

} // namespace kiv

/// The constraint code of one sample.
class KIVRpxAppParCurves_ConstraintCouple {
public:
    KIVRpxAppParCurves_ConstraintCouple() = default;
    KIVRpxAppParCurves_ConstraintCouple(int pointIndex, int constraint)
        : _pointIndex(pointIndex), _constraint(constraint) {}

    int PointIndex() const { return _pointIndex; }
    int Constraint() const { return _constraint; }

private:
    int _pointIndex = 0;
    int _constraint = kiv::kNoConstraint;
};

inline constexpr char kCoupleArrayName[] = "KIVRpxAppParCurves_HArray1OfConstraintCouple";
using KIVRpxAppParCurves_Array1OfConstraintCouple = KIVTCollection_Array1<KIVRpxAppParCurves_ConstraintCouple>;
using KIVRpxAppParCurves_HArray1OfConstraintCouple =
    KIVTCollection_HArray1<KIVRpxAppParCurves_ConstraintCouple, kCoupleArrayName>;
using Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple = KIVRef<KIVRpxAppParCurves_HArray1OfConstraintCouple>;
