/*
 * Generates point sets that repeat from run to run: seeded random points in a cube, and a spiral
 * over the unit sphere.
 */
#pragma once

#include "KIVMathPoint.h"
#include "Random.h"

#include <cmath>
#include <vector>

namespace support {

/// Uniform in the cube [low, high]^3.
inline std::vector<KIVMathPoint> RandomCube(int count, std::uint64_t seed = 1, double low = 0, double high = 1) {
    Random random(seed);
    std::vector<KIVMathPoint> points(count);
    for (KIVMathPoint& point : points) point = KIVMathPoint(random.Vector(low, high));
    return points;
}

/// Evenly spread on the unit sphere.
inline std::vector<KIVMathPoint> FibonacciSphere(int count) {
    const double goldenAngle = KIVPI * (3 - std::sqrt(5.0));
    std::vector<KIVMathPoint> points(count);
    for (int i = 0; i < count; ++i) {
        // Heights are the middles of equal slices, which cut equal areas from a sphere: 0.75,
        // 0.25, -0.25, -0.75 for count 4. No point falls on a pole.
        const double z = 1 - (2 * i + 1.0) / count, radius = std::sqrt(1 - z * z);
        points[i] = {radius * std::cos(i * goldenAngle), radius * std::sin(i * goldenAngle), z};
    }
    return points;
}

} // namespace support
