#pragma once

#include "KIVMath3x3Matrix.h"

/// A quaternion w + xi + yj + zk. A unit one is an active rotation: it turns the vector u into R u.
struct KIV_EXPORT KIVMathQuaternion {
    double w = 1;
    double x = 0;
    double y = 0;
    double z = 0;

    /// The identity.
    constexpr KIVMathQuaternion() = default;
    constexpr KIVMathQuaternion(double qw, double qx, double qy, double qz) : w(qw), x(qx), y(qy), z(qz) {}

    /// The counter-clockwise rotation about the axis, which need not be a unit vector.
    static KIVMathQuaternion FromAxisAngle(const KIVMathVector& axis, double angle);
    /// The unit quaternion of a rotation matrix; its component of largest magnitude is positive.
    static KIVMathQuaternion RotMatrixToQuaternion(const KIVMath3x3Matrix& rotation);

    /// The rotation matrix of this quaternion, which need not be a unit one.
    KIVMath3x3Matrix QuaternionToRotMatrix() const;

    /// The rotation at fraction t of the way from this unit quaternion to the other, at constant angular speed.
    KIVMathQuaternion Slerp(const KIVMathQuaternion& other, double t, unsigned char shortArc = 1) const;
};
