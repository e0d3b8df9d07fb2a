#pragma once

#include "KIVMathPoint2D.h"

/// The infinite line of the plane through two points. Its parameter is 0 at the first and 1 at the second.
class KIV_EXPORT KIVMathLine2D {
public:
    KIVMathLine2D(const KIVMathPoint2D& first, const KIVMathPoint2D& second)
        : _origin(first), _direction(second - first) {}

    /// Returns 1 with the parameter of the crossing on each line; or 0, leaving them, when the lines are parallel to
    /// within rounding, whatever their lengths, or one of them is a point.
    int Intersect(const KIVMathLine2D& other, double& parameter, double& otherParameter) const {
        constexpr double kParallelSine = 1e-12;
        const double cross = _direction.Cross(other._direction);
        if (!(std::abs(cross) > kParallelSine * _direction.Norm() * other._direction.Norm())) return 0;
        const KIVMathVector2D offset = other._origin - _origin;
        parameter = offset.Cross(other._direction) / cross;
        otherParameter = offset.Cross(_direction) / cross;
        return 1;
    }

private:
    KIVMathPoint2D _origin;
    KIVMathVector2D _direction;
};
