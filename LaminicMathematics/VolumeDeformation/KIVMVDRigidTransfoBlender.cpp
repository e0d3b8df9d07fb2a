/*
 * Interpolates between two rigid motions: the vectors are mixed linearly, and the rotation
 * matrices go through quaternions and Slerp unless they already agree.
 */
#include "KIVMVDRigidTransfoBlender.h"

#include "KIVMathQuaternion.h"

namespace {

// The comparison is negated so that a NaN coefficient, for which less-than is false, counts as
// disagreement.
bool Agree(const KIVMath3x3Matrix& a, const KIVMath3x3Matrix& b) {
    constexpr double kTolerance = 1e-6;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(std::abs(a.GetCoef(row, column) - b.GetCoef(row, column)) < kTolerance)) return false;
    return true;
}

} // namespace

void KIVMVDRigidTransfoBlender::Blend(double t, KIVMathTransformation& result) const {
    result.SetVector((1 - t) * _start.GetVector() + t * _target.GetVector());
    if (Agree(_start.GetMatrix(), _target.GetMatrix())) return result.SetMatrix(_start.GetMatrix());
    const auto from = KIVMathQuaternion::RotMatrixToQuaternion(_start.GetMatrix());
    const auto to = KIVMathQuaternion::RotMatrixToQuaternion(_target.GetMatrix());
    result.SetMatrix(from.Slerp(to, t, 1).QuaternionToRotMatrix());
}
