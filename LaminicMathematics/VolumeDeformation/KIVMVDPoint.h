#pragma once

#include "KIVMathPoint.h"

#include <array>
#include <unordered_map>
#include <vector>

/// Points as the caller of the volume deformation holds them.
using KIVMVDPoint = std::array<double, 3>;
using KIVMVDPoints = std::vector<KIVMVDPoint>;
/// Positions by point index.
using KIVMVDPointMap = std::unordered_map<int, KIVMVDPoint>;

namespace kiv {

inline KIVMathPoint FromArray(const KIVMVDPoint& p) {
    return {p[0], p[1], p[2]};
}

inline KIVMVDPoint ToArray(const KIVMathPoint& p) {
    return {p.x, p.y, p.z};
}

} // namespace kiv
