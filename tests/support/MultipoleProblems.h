#pragma once

#include "PointClouds.h"

#include <iterator>

namespace support {

/// Tight clusters of very different sizes in the unit cube, and a few stray points.
inline std::vector<KIVMathPoint> Clusters(int count, std::uint64_t seed = 1) {
    constexpr double kRadii[] = {0.5, 0.1, 0.1, 0.03, 0.01, 0.01, 0.002};
    const std::vector<KIVMathPoint> middles = RandomCube(std::size(kRadii), seed + 1);
    Random random(seed);
    std::vector<KIVMathPoint> points(count);
    for (int i = 0; i < count; ++i)
        points[i] = middles[i % middles.size()] + kRadii[i % middles.size()] * random.Vector();
    return points;
}

/// Uniform in [-1, 1], scaled so that their magnitudes add up to the total.
inline std::vector<double> MixedWeights(int count, double total, std::uint64_t seed = 1) {
    Random random(seed);
    std::vector<double> weights(count);
    double sum = 0;
    for (double& weight : weights) sum += std::abs(weight = random.Uniform(-1, 1));
    for (double& weight : weights) weight *= total / sum;
    return weights;
}

} // namespace support
