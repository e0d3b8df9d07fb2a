#pragma once

#include "KIVgp.h"

namespace kiv {

/// 2 or 3, for a point or a vector.
template <class T>
constexpr int kDimension = sizeof(T) / sizeof(double);

/// The vector type that goes with a point type.
template <class Point>
using VectorOf = decltype(Point() - Point());

/// The point or vector that starts at the given coordinate.
template <class T>
T FromCoordinates(const double* coordinates) {
    T result;
    for (int axis = 0; axis < kDimension<T>; ++axis) result[axis] = coordinates[axis];
    return result;
}

/// Writes the coordinates of a point or vector, and returns the place after them.
template <class T>
double* ToCoordinates(const T& source, double* coordinates) {
    for (int axis = 0; axis < kDimension<T>; ++axis) *coordinates++ = source[axis];
    return coordinates;
}

} // namespace kiv
