#pragma once

#include "CompressedRows.h"

/// A sparse matrix in compressed rows (see kiv::CompressedRows for the arrays). A row's columns may be in any order.
///
/// The products return 0, or 1 for a null vector; x and y must not overlap.
class KIVMathSparseMxNMatrix final : public kiv::CompressedRows {
public:
    KIVMathSparseMxNMatrix(int rows, int columns, int entries);

    int GetNbColumns() const { return _columns; }

    /// y = A x.
    int Multiply(const double* x, double* y) const;

    /// y = A^T x, over all GetNbColumns() entries of y; with `overwrite` 0 the product is added to y instead.
    int MultiplyByTranspose(const double* x, double* y, int overwrite = 1) const;

private:
    int _columns;
};
