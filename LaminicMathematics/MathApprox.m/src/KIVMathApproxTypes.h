#pragma once

#include <algorithm>
#include <array>
#include <cmath>

/// A parameter of a surface. It indexes pairs.
enum KIVMathApproxDirection { kDirU, kDirV };

/// The parameters in which a patch, or the whole grid, is to be cut. A cut in U adds a column of patches.
enum KIVMathApproxCut {
    kNoCut,
    kCutU,
    kCutV,
    kCutBoth,
    kCutUndecided = 5, // needed, in no particular direction
};

/// The cuts that the budget of patches still allows.
enum KIVMathApproxPermission {
    kMayNotCut,
    kMayCutU,
    kMayCutV,
    kMayCutEitherRatherU,
    kMayCutEitherRatherV,
    kMayCutBoth
};

/// The modes of KIVMathApproxCriterion.
enum KIVMathApproxCheckMode { kCheckCriterionAlone, kCheckToleranceFirst };
enum KIVMathApproxCutMode { kCutWholeGrid, kCutThroughPatch, kCutByStatistics };

/// The version indexes, each named after what it brought. A behaviour applies from its index on.
enum KIVMathApproxVersion : short {
    kVersionOldest,
    kVersionCutHints,
    kVersionEstimatedGrid,
    kVersionFailingArea,
    kVersionMedianTest,
    kVersionCutSense,
    kVersionFinerEstimate,
};

namespace kiv {

constexpr int kMaxApproxDegree = 14;
/// Surfaces are approximated for one subspace only, of this dimension.
constexpr int kSurfaceDimension = 3;
inline constexpr std::array kBothDirections = {kDirU, kDirV};

constexpr bool IsContinuity(int order) {
    return order >= 0 && order <= 2;
}

/// Whether every tolerance is a number from 0 up. SetTolerance stores any value, and Perform refuses the others.
template <class Tolerances>
bool AreTolerances(const Tolerances& tolerances) {
    return std::all_of(tolerances.begin(), tolerances.end(), [](double tolerance) { return tolerance >= 0; });
}

/// Whether a size lies above 0 but below the smallest normal number, where a double keeps fewer digits the smaller it
/// is. An error or a result that small can no longer be judged against its tolerance.
inline bool IsBelowNormal(double size) {
    return std::fpclassify(size) == FP_SUBNORMAL;
}

constexpr KIVMathApproxDirection Across(KIVMathApproxDirection direction) {
    return direction == kDirU ? kDirV : kDirU;
}

constexpr KIVMathApproxCut CutIn(KIVMathApproxDirection direction) {
    return direction == kDirU ? kCutU : kCutV;
}

constexpr bool Includes(KIVMathApproxCut cut, KIVMathApproxDirection direction) {
    return cut == kCutBoth || cut == CutIn(direction);
}

/// The most, or the better, that a permission allows.
constexpr KIVMathApproxCut FullestCut(KIVMathApproxPermission permission) {
    return std::array{kNoCut, kCutU, kCutV, kCutU, kCutV, kCutBoth}[permission];
}

/// The factor by which blending with the given continuity can magnify the errors of two opposite sides.
constexpr double BlendingFactor(int continuity) {
    return std::array{1.0, 1.5, 1.75}[continuity];
}

} // namespace kiv
