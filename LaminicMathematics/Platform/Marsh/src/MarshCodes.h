#pragma once

#include "KIVMathPoint.h"
#include "KIVMathReport.h"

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

/// For IsAKindOf: whether the name, which may be null, is one of these.
inline bool IsOneOf(const char* className, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (className && name == className) return true;
    return false;
}

} // namespace kiv
