#pragma once

#include "KIVMathGridOfPoints.h"
#include "KIVMathPlateLinearConstraint.h"

/// An element of KIVIMathPlateLScalarCArray.
class KIVMathPlateLinearScalarConstraint : public KIVMathPlateLinearConstraint<KIVMathGridOfPoints> {
public:
    using KIVMathPlateLinearConstraint::KIVMathPlateLinearConstraint;

    /// Fixes one component of one pinpoint constraint.
    KIVMathPlateLinearScalarConstraint(const KIVMathPlatePinpointConstraint& ppc, const KIVMathPoint& coefficient)
        : KIVMathPlateLinearConstraint(kiv::NewPinpointArray({&ppc, 1}), KIVMathGridOfPoints(1, 1)) {
        GetCoefficients()->SetPoint(coefficient, 0, 0);
    }
};
