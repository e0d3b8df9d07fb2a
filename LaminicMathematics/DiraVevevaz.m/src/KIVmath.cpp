#include "KIVmath.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

/// Root `index`, from 0 and from the largest, of the Legendre polynomial of degree n. Newton's method runs in extended
/// precision so that the result is the nearest double.
double LegendreRoot(int n, int index) {
    if (2 * index + 1 == n) return 0;
    constexpr int kNbSteps = 5; // each doubles the digits, and the first guess has two
    long double x = std::cos(std::numbers::pi * (index + 0.75) / (n + 0.5));
    for (int step = 0; step < kNbSteps; ++step) {
        long double value = x, previous = 1;
        for (int k = 2; k <= n; ++k)
            previous = std::exchange(value, ((2 * k - 1) * x * value - (k - 1) * previous) / k);
        x -= value * (x * x - 1) / (n * (x * value - previous));
    }
    return static_cast<double>(x);
}

const std::vector<double>& NonNegativeRoots(int n) {
    static const auto table = [] {
        std::array<std::vector<double>, KIVmath::kMaxGaussOrder + 1> roots;
        for (int order = 1; order <= KIVmath::kMaxGaussOrder; ++order)
            for (int index = 0; 2 * index < order; ++index) roots[order].push_back(LegendreRoot(order, index));
        return roots;
    }();
    return table[n];
}

} // namespace

void KIVmath::GaussPoints(int n, KIVmath_Vector& points) {
    if (n < 1) return;
    if (n > kMaxGaussOrder) KIVStandard_Error::Raise(" ");
    const std::vector<double>& roots = NonNegativeRoots(n);
    const int half = (n + 1) / 2;
    for (int k = 0; k < n; ++k) points(k + 1) = k < half ? roots[k] : -roots[k - half];
}
