/*
 * Implements the block, row and column operations of a dense matrix, its products and its inverse.
 * Operands may have different index bounds, as elements are paired by their position from the
 * lower bound. Inversion is left to the LU solver.
 */
#include "KIVmath_Matrix.h"

#include "KIVmath_Kernels.h"
#include "KIVmath_LUSolver.h"

#include <numeric>

// The ranges refer to this matrix, while the block is read from its own first element. With a
// block indexed from 1, Set(1, 2, 4, 4, block) puts block(2, 1) at (2, 4).
void KIVmath_Matrix::Set(int firstRow, int lastRow, int firstCol, int lastCol, const KIVmath_Matrix& block) {
    for (int i = firstRow; i <= lastRow; ++i)
        for (int j = firstCol; j <= lastCol; ++j)
            Value(i, j) = block(block.LowerRow() + (i - firstRow), block.LowerCol() + (j - firstCol));
}

void KIVmath_Matrix::SetRow(int row, const KIVmath_Vector& values) {
    for (int k = 0; k < ColNumber(); ++k) Value(row, LowerCol() + k) = values(values.Lower() + k);
}

void KIVmath_Matrix::SetCol(int col, const KIVmath_Vector& values) {
    for (int k = 0; k < RowNumber(); ++k) Value(LowerRow() + k, col) = values(values.Lower() + k);
}

void KIVmath_Matrix::SwapRow(int row, int otherRow) {
    for (int j = LowerCol(); j <= UpperCol(); ++j) std::swap(Value(row, j), Value(otherRow, j));
}

KIVmath_Vector KIVmath_Matrix::Row(int row) const {
    KIVmath_Vector result(LowerCol(), UpperCol());
    for (int j = LowerCol(); j <= UpperCol(); ++j) result(j) = Value(row, j);
    return result;
}

KIVmath_Vector KIVmath_Matrix::Col(int col) const {
    KIVmath_Vector result(LowerRow(), UpperRow());
    for (int i = LowerRow(); i <= UpperRow(); ++i) result(i) = Value(i, col);
    return result;
}

// The row and column bounds change places along with the elements.
KIVmath_Matrix KIVmath_Matrix::Transposed() const {
    KIVmath_Matrix result(LowerCol(), UpperCol(), LowerRow(), UpperRow());
    for (int i = LowerRow(); i <= UpperRow(); ++i)
        for (int j = LowerCol(); j <= UpperCol(); ++j) result(j, i) = Value(i, j);
    return result;
}

// Builds each result row as a sum of the other matrix's rows, which follows the row storage. The
// result must start at zero because the products accumulate in it.
KIVmath_Matrix KIVmath_Matrix::Multiplied(const KIVmath_Matrix& other) const {
    KIVmath_Matrix result(LowerRow(), UpperRow(), other.LowerCol(), other.UpperCol(), 0.0);
    for (int i = LowerRow(); i <= UpperRow(); ++i)
        for (int k = 0; k < ColNumber(); ++k)
            kiv::AddScaled(result.RowItems(i), Value(i, LowerCol() + k), other.RowItems(other.LowerRow() + k));
    return result;
}

KIVmath_Vector KIVmath_Matrix::Multiplied(const KIVmath_Vector& vector) const {
    // A longer vector is accepted, and its extra elements are ignored.
    if (vector.Length() < ColNumber()) KIVStandard_Error::Raise(" ");
    KIVmath_Vector result(LowerRow(), UpperRow());
    for (int i = LowerRow(); i <= UpperRow(); ++i) {
        const auto row = RowItems(i);
        result(i) = std::inner_product(row.begin(), row.end(), vector.Items().begin(), 0.0);
    }
    return result;
}

void KIVmath_Matrix::Invert() {
    if (RowNumber() != ColNumber()) KIVStandard_Error::Raise();
    // The solver factors its own copy, so this matrix is still intact if the check below raises an
    // error, and can then receive the inverse.
    const KIVmath_LUSolver solver(*this, kiv::kMinPivot);
    if (!solver.IsDone()) KIVStandard_Error::Raise();
    solver.Invert(*this);
}

KIVmath_Matrix KIVmath_Matrix::Inverse() const {
    KIVmath_Matrix result(*this);
    result.Invert();
    return result;
}
