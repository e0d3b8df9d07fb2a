#pragma once

#include "KIVmath_Matrix.h"

/// Solves A X = B in the least-squares sense by Householder reflections, on construction. One thread at a time, with
/// the rest of the math kernel.
class KIV_EXPORT KIVmath_HouseholderSolver {
public:
    /// Raises KIVStandard_Error unless A and B have as many rows, A has no more columns than rows, and the columns of
    /// both are numbered from 1.
    KIVmath_HouseholderSolver(const KIVmath_Matrix& a, const KIVmath_Matrix& b, double epsilon = 1e-20);

    /// False when a column of A lies within epsilon of the span of those before it, or a number is not finite.
    bool IsDone() const { return _done; }
    /// One column per column of B, indexed from 1. Zero unless done.
    const KIVmath_Matrix& Solution() const { return _solution; }

private:
    KIVmath_Matrix _solution;
    bool _done = false;
};
