#pragma once

#include <cstdint>

namespace kiv {

/// y^k by repeated squaring; 1 for k <= 0.
constexpr double IntegerPower(double y, std::int64_t k) {
    double power = 1;
    for (; k > 0; k /= 2, y *= y)
        if (k % 2) power *= y;
    return power;
}

} // namespace kiv
