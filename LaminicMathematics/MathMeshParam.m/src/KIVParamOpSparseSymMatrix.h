#pragma once

#include "KIVMathSparseSymMatrix.h"

/// The reduced matrix of the flattening, which may be indefinite or singular, and its iterative solve.
/// The columns of a row increase. The operations return 0, or 1 after a report.
class KIVParamOpSparseSymMatrix final : public KIVMathSparseSymMatrix {
public:
    /// In a paired matrix, rows 2i and 2i + 1 have the same columns before 2i, which come in such pairs too.
    KIVParamOpSparseSymMatrix(int dimension, int entries, bool paired)
        : KIVMathSparseSymMatrix(dimension, entries), _paired(paired) {}

    /// An entry of the pattern.
    double& At(int row, int column);

    int Multiply(const double* x, double* y) const override;

    /// The minimum-residual method (MINRES), from x = 0 until the residual has shrunk by the given factor. After as
    /// many steps as there are rows it returns 0 all the same: an inexact Newton step is still of use.
    int SolveMinRes(const double* rhs, double* x, double relativeTolerance);

private:
    int MultiplyByPairs(const double* x, double* y) const;

    bool _paired;
};
