#pragma once

#include "KIVExport.h"
#include "KIVMathConstants.h"

#include <cmath>

/// A vector of 3-D space: three contiguous doubles.
struct KIV_EXPORT KIVMathVector {
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr KIVMathVector() = default;
    constexpr KIVMathVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
    constexpr explicit KIVMathVector(const double* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}

    /// The coordinate along axis 0, 1 or 2.
    constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

    constexpr KIVMathVector operator-() const { return {-x, -y, -z}; }
    constexpr KIVMathVector operator+(const KIVMathVector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr KIVMathVector operator-(const KIVMathVector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr KIVMathVector operator*(double factor) const { return {x * factor, y * factor, z * factor}; }
    constexpr KIVMathVector operator/(double divisor) const { return {x / divisor, y / divisor, z / divisor}; }
    friend constexpr KIVMathVector operator*(double factor, const KIVMathVector& v) { return v * factor; }
    constexpr KIVMathVector& operator+=(const KIVMathVector& b) { return *this = *this + b; }
    constexpr KIVMathVector& operator-=(const KIVMathVector& b) { return *this = *this - b; }
    constexpr KIVMathVector& operator*=(double factor) { return *this = *this * factor; }
    constexpr KIVMathVector& operator/=(double divisor) { return *this = *this / divisor; }
    constexpr bool operator==(const KIVMathVector&) const = default;

    constexpr double Dot(const KIVMathVector& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr KIVMathVector Cross(const KIVMathVector& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    constexpr double SquareNorm() const { return Dot(*this); }
    double Norm() const { return std::sqrt(SquareNorm()); }
    /// The norm found without squaring the coordinates, slower than Norm but of the right size where the square would
    /// fall below or beyond the range of double. Infinite when a coordinate is, even beside NaN, as std::hypot of two
    /// is and that of three is not.
    double UnsquaredNorm() const { return std::hypot(std::hypot(x, y), z); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    /// The unit vector of the same direction; the zero vector stays zero.
    KIVMathVector Normalized() const {
        const double norm = Norm();
        return norm > 0 ? *this / norm : *this;
    }
    void Normalize() { *this = Normalized(); }

    /// A unit vector orthogonal to this one: x for a vector along z, and for the zero vector.
    KIVMathVector AnyOrthogonal() const {
        const KIVMathVector unit = Normalized();
        const KIVMathVector axis = std::abs(unit.x) < 0.8 ? KIVMathVector(1, 0, 0) : KIVMathVector(0, 1, 0);
        return (axis - unit * unit.Dot(axis)).Normalized();
    }

    /// The angle to b in [0, pi]; 0 when either vector is zero.
    double GetAngleTo(const KIVMathVector& b) const {
        const double sine = Cross(b).Norm(), cosine = Dot(b);
        return sine == 0 && cosine == 0 ? 0 : std::atan2(sine, cosine);
    }

    /// The angle to b, counter-clockwise about the reference, in [0, 2 pi).
    double GetAngleTo(const KIVMathVector& b, const KIVMathVector& reference) const {
        const double angle = GetAngleTo(b);
        if (Cross(b).Dot(reference) >= 0) return angle;
        const double opposite = 2 * KIVPI - angle;
        return opposite < 2 * KIVPI ? opposite : 0;
    }
};
