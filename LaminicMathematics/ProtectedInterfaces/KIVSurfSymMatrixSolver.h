#pragma once

#include "KIVMathNxNFullSymMatrix.h"

/// Solves linear systems of one symmetric positive definite matrix, factorised once: by a dense Cholesky, or by a
/// sparse L D L^T when few of its coefficients differ from zero.
///
/// The matrix stays the caller's, and must stay alive and unchanged while the solver holds it. Operations return 0 on
/// success. One object serves one thread at a time.
class KIV_EXPORT KIVSurfSymMatrixSolver {
public:
    virtual ~KIVSurfSymMatrixSolver() = default;

    /// A matrix other than the one held drops the factorisation. Returns 0.
    virtual int SetMatrix(const KIVMathNxNFullSymMatrix* matrix) = 0;

    /// Does nothing when already done. Returns 666 without a matrix or for an empty one, 11 when memory runs out, and 2
    /// for a bad pivot: one not above 1e-9, whatever the size of the coefficients, on the dense path, and a zero one on
    /// the sparse path. A failure forgets the matrix.
    virtual int Factorize() = 0;

    /// Replaces a right-hand side by the solution, factorising first if need be. Returns 666 without a matrix or a
    /// right-hand side, 1 when the factorisation fails, and 2 when the solution is not finite.
    virtual int Solve(double* rhs) = 0;
};

/// A new solver, which the caller deletes, or null for a null matrix. It takes the dense path when the share of
/// non-zero coefficients in the lower triangle is above `fillRatio`.
KIV_EXPORT KIVSurfSymMatrixSolver* KIVCreateSurfSymMatrixSolver(const KIVMathNxNFullSymMatrix* matrix,
                                                                double fillRatio);
