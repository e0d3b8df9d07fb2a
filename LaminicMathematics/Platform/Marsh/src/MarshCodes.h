#pragma once

#include "KIVMathReport.h"

#include <initializer_list>
#include <string_view>

namespace kiv {

// The status codes of the Marsh solvers, besides the shared ones.
constexpr int kNotImplemented = 29;
constexpr int kSolverFailure = 100;
constexpr int kWrongState = 101;

/// For IsAKindOf: whether the name, which may be null, is one of these.
inline bool IsOneOf(const char* className, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (className && name == className) return true;
    return false;
}

} // namespace kiv
