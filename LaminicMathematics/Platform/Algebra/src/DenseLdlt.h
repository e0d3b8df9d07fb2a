#pragma once

#include <cstddef>
#include <functional>

// The dense kernels shared by the symmetric solvers. None reads or writes above the diagonal of a symmetric matrix or
// of a panel, so that half may stay uninitialised.
namespace kiv {

/// A view of a matrix stored by columns, `stride` values apart.
struct DenseBlock {
    double* data;
    std::ptrdiff_t rows;
    std::ptrdiff_t columns;
    std::ptrdiff_t stride;

    DenseBlock(double* first, std::ptrdiff_t rowCount, std::ptrdiff_t columnCount)
        : data(first), rows(rowCount), columns(columnCount), stride(rowCount) {}

    double& operator()(std::ptrdiff_t row, std::ptrdiff_t column) const { return data[row + column * stride]; }
    double* Column(std::ptrdiff_t column) const { return data + column * stride; }

    DenseBlock Part(std::ptrdiff_t row, std::ptrdiff_t column, std::ptrdiff_t rowCount,
                    std::ptrdiff_t columnCount) const {
        DenseBlock part(Column(column) + row, rowCount, columnCount);
        part.stride = stride;
        return part;
    }
};

/// A pivot is accepted when it is finite and above `limit`, in magnitude if negative pivots are allowed.
struct PivotRule {
    double limit = 0.0;
    bool allowNegative = false;
};

/// Copies a triangle packed by rows into the lower triangle of `matrix`.
void UnpackLower(const double* packed, DenseBlock matrix);

/// Blocked L D L^T, in place and without pivoting, of a panel: the leading columns of a symmetric matrix, or all of it.
/// D takes the diagonal and the unit lower L the rest.
///
/// `shouldStop` is called between blocks with the share of the work done. Returns the number of columns factorised;
/// when a pivot was refused, it is on the diagonal of the next one.
std::ptrdiff_t FactorPanel(DenseBlock panel, PivotRule rule, const std::function<bool(double)>& shouldStop = {});

/// Subtracts from `rest` the L D L^T of the rows of a factorised panel that lie below its square part.
void SubtractSchurComplement(DenseBlock panel, DenseBlock rest);

/// x := L^-1 x with a factorised panel; x has one value per row of the panel.
void ForwardSubstitute(DenseBlock panel, double* x);

/// x := L^-T D^-1 x on the panel's columns, the values of x below them being already solved.
void BackSubstitute(DenseBlock panel, double* x);

/// The lower triangle of `symmetric` -= left right^T.
void SubtractLowerProduct(DenseBlock left, DenseBlock right, DenseBlock symmetric);

/// product = symmetric x.
void MultiplySymmetric(DenseBlock symmetric, DenseBlock x, DenseBlock product);

} // namespace kiv
