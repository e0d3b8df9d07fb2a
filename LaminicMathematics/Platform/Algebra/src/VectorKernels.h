#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace kiv {

inline constexpr std::ptrdiff_t kVectorLanes = 8;

/// The sum of a[i] b[i]. Independent partial sums let the compiler vectorise it without reordering anything.
inline double Dot(const double* a, const double* b, std::ptrdiff_t n) {
    double sum = 0.0;
    std::ptrdiff_t i = 0;
    if (n >= kVectorLanes) {
        std::array<double, kVectorLanes> lanes{};
        for (; i + kVectorLanes <= n; i += kVectorLanes) {
            for (std::ptrdiff_t lane = 0; lane < kVectorLanes; ++lane) lanes[lane] += a[i + lane] * b[i + lane];
        }
        for (const double lane : lanes) sum += lane;
    }
    for (; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

inline double Dot(std::span<const double> a, std::span<const double> b) {
    return Dot(a.data(), b.data(), std::ssize(a));
}

/// The largest of n non-negative values, vectorised as Dot is.
inline double Largest(const double* x, std::ptrdiff_t n) {
    std::array<double, kVectorLanes> lanes{};
    std::ptrdiff_t i = 0;
    for (; i + kVectorLanes <= n; i += kVectorLanes) {
        for (std::ptrdiff_t lane = 0; lane < kVectorLanes; ++lane) lanes[lane] = std::max(lanes[lane], x[i + lane]);
    }
    for (; i < n; ++i) lanes[0] = std::max(lanes[0], x[i]);
    return *std::max_element(lanes.begin(), lanes.end());
}

/// y += factor x.
inline void AddScaled(const double* x, double factor, double* y, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) y[i] += factor * x[i];
}

inline bool AllFinite(const double* x, std::ptrdiff_t n) {
    return std::all_of(x, x + n, [](double value) { return std::isfinite(value); });
}

inline bool AllFinite(std::span<const double> values) {
    return AllFinite(values.data(), std::ssize(values));
}

/// The power of 2 that brings a magnitude into [1/sqrt 2, sqrt 2); 1 for zero, subnormal and non-finite values.
/// Scaling by it is exact.
inline double InversePowerOfTwo(double magnitude) {
    const double shifted = magnitude * std::sqrt(2.0);
    return std::isnormal(shifted) ? std::ldexp(1.0, -std::ilogb(shifted)) : 1.0;
}

} // namespace kiv
