/*
 * Plain value arithmetic on plane vectors: the binary and unary operators return new vectors and
 * leave their operands unchanged, and only the non-const index operator hands out a reference for
 * writing. The length is built on the dot product, and it alone is not constexpr because std::sqrt
 * is not.
 */
#pragma once

#include "KIVExport.h"

#include <cmath>

/// A vector of the plane: two contiguous doubles.
struct KIV_EXPORT KIVMathVector2D {
    double x = 0;
    double y = 0;

    constexpr KIVMathVector2D() = default;
    constexpr KIVMathVector2D(double vx, double vy) : x(vx), y(vy) {}

    /// The coordinate along axis 0 or 1.
    constexpr double operator[](int axis) const { return axis == 0 ? x : y; }
    // Writes through to the component; axis 0 selects x and every other value selects y.
    constexpr double& operator[](int axis) { return axis == 0 ? x : y; }

    constexpr KIVMathVector2D operator-() const { return {-x, -y}; }
    constexpr KIVMathVector2D operator+(const KIVMathVector2D& b) const { return {x + b.x, y + b.y}; }
    constexpr KIVMathVector2D operator-(const KIVMathVector2D& b) const { return {x - b.x, y - b.y}; }
    constexpr KIVMathVector2D operator*(double factor) const { return {x * factor, y * factor}; }
    constexpr KIVMathVector2D operator/(double divisor) const { return {x / divisor, y / divisor}; }
    friend constexpr KIVMathVector2D operator*(double factor, const KIVMathVector2D& v) { return v * factor; }
    // Exact comparison without tolerance: 0.0 equals -0.0, and a vector holding a NaN differs even
    // from itself.
    constexpr bool operator==(const KIVMathVector2D&) const = default;

    constexpr double Dot(const KIVMathVector2D& b) const { return x * b.x + y * b.y; }
    /// Positive when b lies counter-clockwise of this vector.
    constexpr double Cross(const KIVMathVector2D& b) const { return x * b.y - y * b.x; }
    constexpr double SquareNorm() const { return Dot(*this); }
    double Norm() const { return std::sqrt(SquareNorm()); }
};
