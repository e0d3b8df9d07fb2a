#pragma once

#include "KIVMathVector.h"

/// A point of 3-D space: three contiguous doubles.
struct KIV_EXPORT KIVMathPoint {
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr KIVMathPoint() = default;
    constexpr KIVMathPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    /// The point at the given offset from the origin.
    constexpr explicit KIVMathPoint(const KIVMathVector& offset) : x(offset.x), y(offset.y), z(offset.z) {}

    /// The offset from the origin.
    constexpr KIVMathVector AsVector() const { return {x, y, z}; }

    /// The coordinate along axis 0, 1 or 2.
    constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

    constexpr KIVMathPoint operator+(const KIVMathVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr KIVMathPoint operator-(const KIVMathVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr KIVMathVector operator-(const KIVMathPoint& p) const { return {x - p.x, y - p.y, z - p.z}; }
    constexpr KIVMathPoint& operator+=(const KIVMathVector& v) { return *this = *this + v; }
    constexpr KIVMathPoint& operator-=(const KIVMathVector& v) { return *this = *this - v; }
    constexpr bool operator==(const KIVMathPoint&) const = default;

    constexpr double SquareDistanceTo(const KIVMathPoint& p) const { return (*this - p).SquareNorm(); }
    double DistanceTo(const KIVMathPoint& p) const { return (*this - p).Norm(); }
    bool IsFinite() const { return AsVector().IsFinite(); }
};
