#pragma once

#include "KIVMathLine.h"
#include "KIVMathPoint2D.h"

/// A plane: an origin and two orthonormal directions. Its normal is the first direction cross the second.
class KIV_EXPORT KIVMathPlane {
public:
    /// The xy plane.
    KIVMathPlane() = default;
    /// Keeps the sign of the normal. A zero normal counts as z.
    KIVMathPlane(const KIVMathPoint& origin, const KIVMathVector& normal) : _origin(origin) {
        const KIVMathVector first = normal.AnyOrthogonal();
        SetDirections(first, normal.Normalized().Cross(first));
    }
    /// Directions that SetDirections refuses count as x and y.
    KIVMathPlane(const KIVMathPoint& origin, const KIVMathVector& first, const KIVMathVector& second)
        : _origin(origin) {
        SetDirections(first, second);
    }

    const KIVMathPoint& GetOrigin() const { return _origin; }
    const KIVMathVector& GetFirstDirection() const { return _first; }
    const KIVMathVector& GetSecondDirection() const { return _second; }
    void GetDirections(KIVMathVector& first, KIVMathVector& second) const {
        first = _first;
        second = _second;
    }
    KIVMathVector GetNormal() const { return _first.Cross(_second); }

    void SetOrigin(const KIVMathPoint& origin) { _origin = origin; }

    /// Makes the directions orthonormal, keeping the first one's. False, and nothing changes, when they span no plane.
    bool SetDirections(const KIVMathVector& first, const KIVMathVector& second) {
        constexpr double kMinSine = 1e-12;
        const KIVMathVector unitFirst = first.Normalized();
        const KIVMathVector normal = unitFirst.Cross(second.Normalized());
        if (!(normal.Norm() > kMinSine)) return false;
        _first = unitFirst;
        _second = normal.Cross(unitFirst).Normalized();
        return true;
    }

    KIVMathPoint EvalPoint(double u, double v) const { return _origin + u * _first + v * _second; }
    /// The coordinates of the projection of p along the two directions.
    KIVMathPoint2D GetParameters(const KIVMathPoint& p) const {
        return {(p - _origin).Dot(_first), (p - _origin).Dot(_second)};
    }
    KIVMathPoint Project(const KIVMathPoint& p) const { return p + Distance(p, *this) * GetNormal(); }
    /// Never negative.
    double DistanceTo(const KIVMathPoint& p) const { return std::abs(Distance(p, *this)); }

    /// Finds the line's parameter at the plane. False when the sine of the angle between them is within the tolerance.
    bool Intersect(const KIVMathLine& line, double& parameter, double tolerance) const {
        const double sine = GetNormal().Dot(line.GetDirection());
        if (!(std::abs(sine) > tolerance)) return false;
        parameter = Distance(line.GetOrigin(), *this) / sine;
        return true;
    }

    /// The signed distance N.(O - P): how far p must move along the normal to reach the plane.
    friend double Distance(const KIVMathPoint& p, const KIVMathPlane& plane) {
        return plane.GetNormal().Dot(plane._origin - p);
    }

private:
    KIVMathPoint _origin;
    KIVMathVector _first{1, 0, 0};
    KIVMathVector _second{0, 1, 0};
};
