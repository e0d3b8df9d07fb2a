#pragma once

#include "KIVMathTransformation.h"

/// The rigid motions on the way from one to another.
class KIVMVDRigidTransfoBlender {
public:
    KIVMVDRigidTransfoBlender(const KIVMathTransformation& start, const KIVMathTransformation& target)
        : _start(start), _target(target) {}

    /// The start at t = 0 and the target at 1. The translation is blended linearly, the rotation along the short arc;
    /// rotations that agree within 1e-6 give the start's.
    void Blend(double t, KIVMathTransformation& result) const;

private:
    KIVMathTransformation _start;
    KIVMathTransformation _target;
};
