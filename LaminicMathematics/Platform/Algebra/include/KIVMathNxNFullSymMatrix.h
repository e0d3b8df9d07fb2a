#pragma once

#include "KIVExport.h"
#include "KIVMathMxNMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A dense symmetric matrix, indexed from 0 and stored as its lower triangle packed by rows:
/// (0,0), (1,0), (1,1), (2,0), ... The same storage holds a lower triangular Cholesky factor. Copies are deep.
///
/// A negative size or an index out of range raises KIVStandard_Error. Operations that return an int give 0 on success.
class KIV_EXPORT KIVMathNxNFullSymMatrix {
public:
    /// Where a Cholesky factorisation stopped: the row, and the value whose root would have been its diagonal.
    struct Pivot {
        int row = 0;
        double value = 0.0;
    };

    KIVMathNxNFullSymMatrix() = default;
    explicit KIVMathNxNFullSymMatrix(int size, double value = 0.0);
    KIVMathNxNFullSymMatrix(const KIVMathNxNFullSymMatrix&) = default;
    KIVMathNxNFullSymMatrix(KIVMathNxNFullSymMatrix&& other) noexcept;
    KIVMathNxNFullSymMatrix& operator=(const KIVMathNxNFullSymMatrix&) = default;
    KIVMathNxNFullSymMatrix& operator=(KIVMathNxNFullSymMatrix&& other) noexcept;
    ~KIVMathNxNFullSymMatrix() = default;

    /// The place of (i, j), j <= i, in the packed triangle.
    static constexpr std::int64_t PackedIndex(int i, int j) { return std::int64_t{i} * (std::int64_t{i} + 1) / 2 + j; }

    int GetSize() const { return _size; }

    /// The length of the packed triangle, n (n + 1) / 2.
    std::int64_t GetNbCoef() const { return PackedIndex(_size, 0); }

    /// (row, column) and (column, row) are the same coefficient.
    double GetCoef(int row, int column) const { return _coefficients[Offset(row, column)]; }
    void SetCoef(int row, int column, double value) { _coefficients[Offset(row, column)] = value; }

    /// Sets the coefficient at a place of the packed triangle.
    void SetCoef(std::int64_t packedIndex, double value) {
        if (packedIndex < 0 || packedIndex >= GetNbCoef()) RaiseOutOfRange();
        _coefficients[static_cast<std::size_t>(packedIndex)] = value;
    }

    /// The packed triangle. The pointer lasts until the matrix is assigned to or destroyed.
    double* GetFullSymMatrixCoef() { return _coefficients.data(); }
    const double* GetFullSymMatrixCoef() const { return _coefficients.data(); }

    /// The row + 1 stored coefficients of one row, for loops that fill or read it whole.
    double* GetRow(int row) { return &_coefficients[Offset(row, 0)]; }
    const double* GetRow(int row) const { return &_coefficients[Offset(row, 0)]; }

    /// y = A x over the whole symmetric matrix; x and y must not overlap.
    void Multiply(const double* x, double* y) const;

    /// The Frobenius norm of the whole symmetric matrix.
    double Norm() const;

    /// Writes the L of A = L L^T into `factor`, which takes the size it needs and may be this matrix.
    /// Returns 1, with `factor` untouched, at the first pivot (the square of a diagonal entry of L) that is not finite
    /// or not above `minPivot`, an absolute limit; `failure` then receives that pivot.
    int Cholesky(KIVMathNxNFullSymMatrix& factor, double minPivot, Pivot* failure = nullptr) const;

    /// Solves L L^T x = rhs, where `factor` is the L of this matrix. With a null x the solution replaces rhs.
    /// Returns 1 for a null rhs or a factor of another size.
    int SolveCholesky(double* rhs, double* x, const KIVMathNxNFullSymMatrix& factor) const;

    /// Solves A x = rhs in place for `count` right-hand sides stored one after another. A may be indefinite, and is
    /// kept. Returns 1, with rhs untouched, when A is not finite or singular to working precision.
    int Solve(double* rhs, int count = 1) const;

    /// Writes A^-1 into `inverse`, which takes the size it needs. Fails as Solve does.
    int Inverse(KIVMathMxNMatrix& inverse) const;

private:
    std::size_t Offset(int row, int column) const {
        if (row < 0 || row >= _size || column < 0 || column >= _size) RaiseOutOfRange();
        return static_cast<std::size_t>(row >= column ? PackedIndex(row, column) : PackedIndex(column, row));
    }
    [[noreturn]] static void RaiseOutOfRange();

    int _size = 0;
    std::vector<double> _coefficients;
};
