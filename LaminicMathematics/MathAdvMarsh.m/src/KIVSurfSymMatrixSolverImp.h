#pragma once

#include "KIVNuvSparse.h"
#include "KIVSurfSymMatrixSolver.h"

#include <variant>

class KIVSurfSymMatrixSolverImp final : public KIVSurfSymMatrixSolver {
public:
    KIVSurfSymMatrixSolverImp(const KIVMathNxNFullSymMatrix* matrix, double fillRatio)
        : _matrix(matrix), _fillRatio(fillRatio) {}

    int SetMatrix(const KIVMathNxNFullSymMatrix* matrix) override;
    int Factorize() override;
    int Solve(double* rhs) override;

    /// The L of A = L L^T. Returns 0; 1 for a null matrix; 2, with a trace, at a pivot that is not above `minPivot`.
    static int Cholesky(const KIVMathNxNFullSymMatrix* a, KIVMathNxNFullSymMatrix* l, double minPivot);

private:
    int FactorizeByFill();
    int FactorizeSparse();

    const KIVMathNxNFullSymMatrix* _matrix;
    double _fillRatio;
    std::variant<std::monostate, KIVMathNxNFullSymMatrix, KIVNuvSparse> _factor;
};
