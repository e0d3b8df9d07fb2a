#pragma once

#include "VectorKernels.h"

#include <cmath>
#include <span>

namespace kiv {

/// The pivot below which the toolkit calls a matrix singular, unless a routine says otherwise.
constexpr double kMinPivot = 1e-20;

/// Whether an elimination may divide by a number.
inline bool IsUsablePivot(double pivot, double minPivot) {
    return std::abs(pivot) > minPivot && std::isfinite(pivot);
}

/// target += factor * source, over the target's length.
inline void AddScaled(std::span<double> target, double factor, std::span<const double> source) {
    AddScaled(source.data(), factor, target.data(), std::ssize(target));
}

inline void Scale(std::span<double> target, double factor) {
    for (double& value : target) value *= factor;
}

/// Block `index`, from 0, of an array of blocks of the given size.
template <class T>
std::span<T> Block(T* array, int index, int size) {
    return {array + std::ptrdiff_t{index} * size, static_cast<std::size_t>(size)};
}

} // namespace kiv
