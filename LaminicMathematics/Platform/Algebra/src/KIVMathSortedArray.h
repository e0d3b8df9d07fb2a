#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <numeric>
#include <vector>

/// The ranks of an array of numbers, which itself is neither changed nor kept.
///
/// `KIVMathSortedArray(values, n)[rank]` is the position in `values` of the value of that rank; both count from 0.
/// Values increase, equal ones keep their order, and NaN comes last.
class KIVMathSortedArray {
public:
    template <std::floating_point Value>
    KIVMathSortedArray(const Value* values, int count) : _positions(std::max(count, 0)) {
        std::iota(_positions.begin(), _positions.end(), 0);
        std::sort(_positions.begin(), _positions.end(), [values](int a, int b) {
            if (std::isnan(values[a]) != std::isnan(values[b])) return std::isnan(values[b]);
            return values[a] < values[b] || (!(values[b] < values[a]) && a < b);
        });
    }

    int Size() const { return static_cast<int>(_positions.size()); }
    int operator[](int rank) const { return _positions.at(rank); }

    /// The positions by increasing value.
    auto begin() const { return _positions.begin(); }
    auto end() const { return _positions.end(); }

private:
    std::vector<int> _positions;
};
