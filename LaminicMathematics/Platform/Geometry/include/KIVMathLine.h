#pragma once

#include "KIVMathPoint.h"

/// An infinite line. Its parameter is the signed distance from its origin.
class KIV_EXPORT KIVMathLine {
public:
    /// The x axis.
    KIVMathLine() = default;
    KIVMathLine(const KIVMathPoint& origin, const KIVMathVector& direction)
        : _origin(origin), _direction(direction.Normalized()) {}

    const KIVMathPoint& GetOrigin() const { return _origin; }
    /// A unit vector, unless the line was given the zero vector.
    const KIVMathVector& GetDirection() const { return _direction; }

    KIVMathPoint EvalPoint(double parameter) const { return _origin + parameter * _direction; }
    /// The parameter of the point of the line that is nearest to p.
    double GetParameter(const KIVMathPoint& p) const { return (p - _origin).Dot(_direction); }
    KIVMathPoint Project(const KIVMathPoint& p) const { return EvalPoint(GetParameter(p)); }
    double DistanceTo(const KIVMathPoint& p) const { return p.DistanceTo(Project(p)); }

private:
    KIVMathPoint _origin;
    KIVMathVector _direction{1, 0, 0};
};
