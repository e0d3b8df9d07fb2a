#pragma once

#include "KIVExport.h"

#include <cstddef>
#include <vector>

/// A dense matrix of doubles, stored row by row and indexed from 0. Copies are deep.
///
/// A negative size or an index out of range raises KIVStandard_Error. Operations that return an int give 0 on success.
class KIV_EXPORT KIVMathMxNMatrix {
public:
    KIVMathMxNMatrix() = default;
    KIVMathMxNMatrix(int rows, int columns, double value = 0.0);
    KIVMathMxNMatrix(const KIVMathMxNMatrix&) = default;
    KIVMathMxNMatrix(KIVMathMxNMatrix&& other) noexcept;
    KIVMathMxNMatrix& operator=(const KIVMathMxNMatrix&) = default;
    KIVMathMxNMatrix& operator=(KIVMathMxNMatrix&& other) noexcept;
    virtual ~KIVMathMxNMatrix() = default;

    int GetNbRows() const { return _rows; }
    int GetNbColumns() const { return _columns; }
    void GetSizeOfMatrix(int& rows, int& columns) const {
        rows = _rows;
        columns = _columns;
    }

    double GetCoef(int row, int column) const { return _coefficients[Offset(row, column)]; }
    void SetCoef(int row, int column, double value) { _coefficients[Offset(row, column)] = value; }

    /// All coefficients, row by row. The pointer lasts until the matrix is assigned to or destroyed.
    double* GetCoefficients() { return _coefficients.data(); }
    const double* GetCoefficients() const { return _coefficients.data(); }

    /// y = A x. x has one entry per column, y one per row; they must not overlap.
    void Multiply(const double* x, double* y) const;

    /// y = A^T x. x has one entry per row, y one per column; they must not overlap.
    void LeftMultiply(const double* x, double* y) const;

    /// Writes A^T into `result`, which takes the size it needs.
    void Transpose(KIVMathMxNMatrix& result) const;

    /// Solves A x = rhs for `count` right-hand sides stored one after another; x may be rhs. The matrix is kept.
    /// Returns 1, with x untouched, when the matrix is not square, not finite or singular to working precision
    /// (whatever the unit of each equation).
    int Solve(const double* rhs, double* x, int count = 1) const;

    /// The thin singular value decomposition A = U diag(sigma) V^T of an m x n matrix, sigma decreasing.
    ///
    /// U becomes m x n and V n x n; sigma must have room for n values. The singular vectors are the columns, and are
    /// orthonormal at any rank. When m < n, the last n - m singular values and columns of U are zero.
    /// Returns 1 when the matrix is empty or not finite.
    int SVD(KIVMathMxNMatrix& u, double* sigma, KIVMathMxNMatrix& v) const;

private:
    std::size_t Offset(int row, int column) const {
        if (row < 0 || row >= _rows || column < 0 || column >= _columns) RaiseOutOfRange();
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(_columns) + static_cast<std::size_t>(column);
    }
    [[noreturn]] static void RaiseOutOfRange();

    int _rows = 0;
    int _columns = 0;
    std::vector<double> _coefficients;
};
