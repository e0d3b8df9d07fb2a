#pragma once

#include "KIVMathPoint.h"
#include "KIVMathReport.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace kiv {

// The status codes of the Marsh solvers, besides the shared ones.
constexpr int kNotImplemented = 29;
constexpr int kSolverFailure = 100;
constexpr int kWrongState = 101;

/// For FreezeScale: 0, or the report of a frame that no solve could use. A factor that is not positive, NaN among
/// them, lifts the frozen scale and needs no centre.
inline int CheckFrozenScale(const KIVMathPoint& centre, double factor) {
    if (factor > 0 && !(std::isfinite(factor) && centre.IsFinite()))
        return KIV_REPORT("A frozen scale needs a finite centre and factor", kNullInput);
    return 0;
}

/// The distance within which a solve merges pinpoints of equal orders, in its scaled frame: the tolerance, which is in
/// those units, or at least a floor for rounding. The frame's unit is the kernel scale over R, the distance from the
/// centre of scaling to the farthest point (or the kernel scale times a frozen factor). Points closer than 1e-12 of R
/// differ by rounding alone, so the floor is 1e-12 times a kernel scale below 1. Scales of 1 or more keep a floor of
/// 1e-12 in the frame, with which solves have always merged, so that their results keep the same bits. With a frozen
/// factor, R's length in the frame stands for the kernel scale.
constexpr double MergeDistanceInFrame(double tolerance, double kernelScale) {
    constexpr double kRounding = 1e-12;
    return std::max(tolerance, kRounding * std::min(1.0, kernelScale));
}

/// For IsAKindOf: whether the name, which may be null, is one of these.
inline bool IsOneOf(const char* className, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (className && name == className) return true;
    return false;
}

} // namespace kiv
