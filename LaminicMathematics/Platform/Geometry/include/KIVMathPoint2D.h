#pragma once

#include "KIVMathVector2D.h"

/// A point of the plane, often the parameters (u, v) of a surface: two contiguous doubles.
struct KIV_EXPORT KIVMathPoint2D {
    double x = 0;
    double y = 0;

    constexpr KIVMathPoint2D() = default;
    constexpr KIVMathPoint2D(double px, double py) : x(px), y(py) {}

    /// The coordinate along axis 0 or 1.
    constexpr double operator[](int axis) const { return axis == 0 ? x : y; }
    constexpr double& operator[](int axis) { return axis == 0 ? x : y; }

    constexpr KIVMathPoint2D operator+(const KIVMathVector2D& v) const { return {x + v.x, y + v.y}; }
    constexpr KIVMathVector2D operator-(const KIVMathPoint2D& p) const { return {x - p.x, y - p.y}; }
    constexpr bool operator==(const KIVMathPoint2D&) const = default;

    double DistanceTo(const KIVMathPoint2D& p) const { return (*this - p).Norm(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }
};
