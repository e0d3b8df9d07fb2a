#pragma once

#include "KIVmath_Vector.h"

// A symmetric matrix in profile form is one vector, indexed from 1, that holds each column in turn from its first
// non-zero row down to the diagonal; diag(i) is the position of the diagonal term of column i. One thread at a time,
// with the rest of the math kernel.

/// Factorises a profile matrix in place as L D L^T. Returns 0, or 1 when a pivot that it divides by is no larger than
/// minPivot or is not finite; the last pivot is left for the solve to test.
KIV_EXPORT int KIVmath_ProfileLDLtFactor(KIVmath_Vector& profile, const KIVmath_IntegerVector& diag, double minPivot);

/// Solves in place in b, indexed from 1, with those factors. Returns 0, or 1 when a pivot is refused or the
/// solution is not finite.
KIV_EXPORT int KIVmath_ProfileLDLtSolve(const KIVmath_Vector& profile, KIVmath_Vector& b,
                                        const KIVmath_IntegerVector& diag, double minPivot);
