/*
 * Refines a cosine guess by Newton's method on the Legendre polynomial, then derives the weight
 * from the slope.
 */
#include "GaussLegendre.h"

#include <cmath>
#include <numbers>
#include <utility>

kiv::GaussNode kiv::GaussLegendreNode(int n, int index) {
    constexpr int kNbNewtonSteps = 5; // each doubles the digits, and the first guess has two
    // The middle root of an odd rule is exactly 0, as for n = 3 and index 1.
    long double x = 2 * index + 1 == n ? 0 : std::cos(std::numbers::pi * (index + 0.75) / (n + 0.5));
    long double slope = 0;
    for (int step = 0; step < kNbNewtonSteps; ++step) {
        long double value = x, previous = 1;
        for (int k = 2; k <= n; ++k)
            previous = std::exchange(value, ((2 * k - 1) * x * value - (k - 1) * previous) / k);
        slope = n * (x * value - previous) / (x * x - 1);
        x -= value / slope;
    }
    return {x, 2 / ((1 - x * x) * slope * slope)};
}
