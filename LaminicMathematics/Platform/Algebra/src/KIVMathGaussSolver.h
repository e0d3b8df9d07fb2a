#pragma once

#include "KIVMathMatrixSolver.h"

#include <memory>

class KIVMathNxNMatrix;

/// Solver of any regular square system, by blocked LU with row pivoting.
///
/// The matrix is first equilibrated by powers of 2 (symmetrically, if it is symmetric), so that its rows and columns
/// have a largest entry near 1 and the tolerance does not depend on their units.
class KIVMathGaussSolver : public KIVMathMatrixSolver {
public:
    /// Factorises at once. Done when every pivot is finite, not zero and at least `tolerance` in magnitude.
    KIVMathGaussSolver(const KIVMathNxNMatrix& matrix, double tolerance);
    ~KIVMathGaussSolver() override;

    /// Also returns 1 when max|M x - b| > 1e-3 max|b|, which a tiny tolerance can let happen; x is still written.
    int Solve(const double* b, double* x, int count) const override;

private:
    struct Factor;
    std::unique_ptr<Factor> _factor;
};
