/*
 * Draws its values straight from a 64-bit Mersenne Twister, whose output the C++ standard fixes,
 * instead of through the standard distributions, whose results may differ between libraries. Each
 * call advances the shared engine, so results depend on the order of calls.
 */
#pragma once

#include "KIVMathQuaternion.h"

#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace support {

/// Seeded random values that are the same with every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : _engine(seed) {}

    // The top 53 bits give a fraction k / 2^53 in [0, 1): a draw of 2^63 becomes 0.5.
    double Uniform(double low = 0, double high = 1) { return low + (high - low) * double(_engine() >> 11) * 0x1p-53; }
    /// From 0 to count - 1.
    int Index(int count) { return static_cast<int>(_engine() % count); }
    KIVMathVector Vector(double low = -1, double high = 1) {
        return {Uniform(low, high), Uniform(low, high), Uniform(low, high)};
    }

    KIVMath3x3Matrix Rotation() {
        // Drawn in its own statement because the evaluation order of function arguments is
        // unspecified.
        const KIVMathVector axis = Vector();
        return KIVMathQuaternion::FromAxisAngle(axis, Uniform(0, 2 * KIVPI)).QuaternionToRotMatrix();
    }

    /// 0 to count - 1, shuffled.
    std::vector<int> Permutation(int count) {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        for (int i = count - 1; i > 0; --i) std::swap(order[i], order[Index(i + 1)]);
        return order;
    }

private:
    std::mt19937_64 _engine;
};

} // namespace support
