#pragma once

#include "KIVmath_Matrix.h"

/// Factorises a square matrix, indexed from 1, in place by Crout's method with implicit row scaling and partial
/// pivoting; row index(j) was exchanged with row j at step j. Returns 0, or 1 when a row or a pivot is no larger than
/// minPivot or is not finite.
KIV_EXPORT int KIVmath_LUDecompose(KIVmath_Matrix& a, KIVmath_IntegerVector& index, double minPivot);

/// Solves in place with the result of KIVmath_LUDecompose.
KIV_EXPORT void KIVmath_LUSolve(const KIVmath_Matrix& lu, const KIVmath_IntegerVector& index, KIVmath_Vector& b);

/// Solves square systems by the LU factors of a copy of the matrix.
///
/// Construct, test IsDone, then solve as often as needed; Solve and Invert raise KIVStandard_Error when it is not done.
/// One thread at a time, with the rest of the math kernel.
class KIV_EXPORT KIVmath_LUSolver {
public:
    /// Raises KIVStandard_Error when the matrix is not square.
    explicit KIVmath_LUSolver(const KIVmath_Matrix& a, double minPivot = 1e-20);

    /// False when the matrix is singular.
    bool IsDone() const { return _done; }

    /// Replaces b, which must have the matrix's size, by the solution of A x = b.
    void Solve(KIVmath_Vector& b) const;
    void Solve(const KIVmath_Vector& b, KIVmath_Vector& x) const;
    /// Writes the inverse from the lower row and column of the given matrix on.
    void Invert(KIVmath_Matrix& inverse) const;

private:
    void CheckDone() const;

    KIVmath_Matrix _lu;
    KIVmath_IntegerVector _index;
    bool _done = false;
};
