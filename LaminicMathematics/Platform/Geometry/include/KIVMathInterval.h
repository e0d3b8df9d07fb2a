#pragma once

#include "KIVExport.h"

/// A closed interval of a parameter.
struct KIV_EXPORT KIVMathInterval {
    double low = 0;
    double high = 0;

    constexpr KIVMathInterval() = default;
    constexpr KIVMathInterval(double from, double to) : low(from), high(to) {}

    constexpr double Length() const { return high - low; }
    constexpr bool IsContaining(double value) const { return low <= value && value <= high; }
};
