#pragma once

#include "KIVmath_Vector.h"

/// The quadrature nodes of the math kernel, which serves one thread at a time.
class KIV_EXPORT KIVmath {
public:
    static constexpr int kMaxGaussOrder = 61;

    /// Writes the abscissas of the n-point Gauss-Legendre rule on [-1, 1] into points(1) to points(n). They are not
    /// sorted: the non-negative ones come first, decreasing, then the negatives of the positive ones in the same order.
    /// Writes nothing when n is below 1; raises KIVStandard_Error when it is above 61.
    static void GaussPoints(int n, KIVmath_Vector& points);
};
