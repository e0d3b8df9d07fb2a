/*
 * Converts between rotations and quaternions stored as w, x, y, z, and interpolates between two of
 * them. The local helpers treat a quaternion as a plain four-component vector.
 */
#include "KIVMathQuaternion.h"

namespace {

double Dot(const KIVMathQuaternion& a, const KIVMathQuaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

double Norm(const KIVMathQuaternion& q) {
    return std::sqrt(Dot(q, q));
}

KIVMathQuaternion Combine(double s, const KIVMathQuaternion& a, double t, const KIVMathQuaternion& b) {
    return {s * a.w + t * b.w, s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
}

} // namespace

KIVMathQuaternion KIVMathQuaternion::FromAxisAngle(const KIVMathVector& axis, double angle) {
    // Half the angle goes in: a quarter turn about z gives w = z = 0.7071.
    const KIVMathVector v = axis.Normalized() * std::sin(angle / 2);
    return {std::cos(angle / 2), v.x, v.y, v.z};
}

// Shepperd's method: each row below is 4 q_k q, and the one with the largest q_k is the most accurate.
KIVMathQuaternion KIVMathQuaternion::RotMatrixToQuaternion(const KIVMath3x3Matrix& rotation) {
    const KIVMathVector &a = rotation.GetRow(0), &b = rotation.GetRow(1), &c = rotation.GetRow(2);
    const double rows[4][4] = {{1 + a.x + b.y + c.z, c.y - b.z, a.z - c.x, b.x - a.y},
                               {c.y - b.z, 1 + a.x - b.y - c.z, a.y + b.x, a.z + c.x},
                               {a.z - c.x, a.y + b.x, 1 - a.x + b.y - c.z, b.z + c.y},
                               {b.x - a.y, a.z + c.x, b.z + c.y, 1 - a.x - b.y + c.z}};
    // For a rotation the diagonal entries sum to 4, so the largest is at least 1 and the norm
    // below cannot vanish. A half turn about x has diagonal 0, 4, 0, 0 and yields (0, 1, 0, 0).
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (rows[k][k] > rows[best][best]) best = k;
    const KIVMathQuaternion q(rows[best][0], rows[best][1], rows[best][2], rows[best][3]);
    const double norm = Norm(q);
    return {q.w / norm, q.x / norm, q.y / norm, q.z / norm};
}

KIVMath3x3Matrix KIVMathQuaternion::QuaternionToRotMatrix() const {
    const double squareNorm = Dot(*this, *this);
    // Dividing by the squared norm accepts quaternions of any length; a zero one gives the
    // identity matrix.
    const double s = squareNorm > 0 ? 2 / squareNorm : 0;
    return {1 - s * (y * y + z * z), s * (x * y - w * z),     s * (x * z + w * y),
            s * (x * y + w * z),     1 - s * (x * x + z * z), s * (y * z - w * x),
            s * (x * z - w * y),     s * (y * z + w * x),     1 - s * (x * x + y * y)};
}

KIVMathQuaternion KIVMathQuaternion::Slerp(const KIVMathQuaternion& other, double t, unsigned char shortArc) const {
    constexpr double kMinSine = 1e-8; // below it the arc equals its chord to rounding
    // A quaternion and its negative are the same rotation, so flipping the sign selects the
    // shorter way round.
    const double sign = shortArc && Dot(*this, other) < 0 ? -1 : 1;
    // For unit quaternions, the lengths of difference and sum give the angle accurately even near
    // 0, where an arc cosine would lose digits.
    const double angle = 2 * std::atan2(Norm(Combine(1, *this, -sign, other)), Norm(Combine(1, *this, sign, other)));
    const double sine = std::sin(angle);
    // Also reached near a half circle, when the long way was allowed and the inputs are almost
    // opposite; negating t then blends along the short chord.
    if (sine < kMinSine) return Combine(1 - t, *this, Dot(*this, other) < 0 ? -t : t, other);
    return Combine(std::sin((1 - t) * angle) / sine, *this, sign * std::sin(t * angle) / sine, other);
}
