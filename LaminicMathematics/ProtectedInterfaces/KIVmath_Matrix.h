#pragma once

#include "KIVmath_DoubleTabOfReal.h"
#include "KIVmath_Vector.h"

/// The dense real matrix of the math kernel, with any row and column ranges, on the stack arena (see
/// KIVToolkit_MemoryReset). One thread at a time.
///
/// Operands are read from their own lower indexes. An index out of bounds, and so an operand that is too small, raises
/// KIVStandard_Error with the message " ".
class KIV_EXPORT KIVmath_Matrix {
public:
    /// The elements are not initialised.
    KIVmath_Matrix(int lowerRow, int upperRow, int lowerCol, int upperCol)
        : _array(lowerRow, upperRow, lowerCol, upperCol) {}
    KIVmath_Matrix(int lowerRow, int upperRow, int lowerCol, int upperCol, double initialValue)
        : KIVmath_Matrix(lowerRow, upperRow, lowerCol, upperCol) {
        Init(initialValue);
    }
    KIVmath_Matrix(const KIVmath_Matrix&) = default;

    /// Copies the other's elements, row after row, to the start of this matrix's storage, keeping the bounds; raises
    /// when they do not fit.
    KIVmath_Matrix& operator=(const KIVmath_Matrix& other) {
        other._array.Copy(_array);
        return *this;
    }
    /// The same as assignment.
    KIVmath_Matrix& Initialized(const KIVmath_Matrix& other) { return *this = other; }

    int LowerRow() const { return _array.LowerRow(); }
    int UpperRow() const { return LowerRow() + (RowNumber() - 1); }
    int LowerCol() const { return _array.LowerCol(); }
    int UpperCol() const { return LowerCol() + (ColNumber() - 1); }
    int RowNumber() const { return _array.RowNumber(); }
    int ColNumber() const { return _array.ColNumber(); }

    double& Value(int row, int col) { return Checked(row, col); }
    const double& Value(int row, int col) const { return Checked(row, col); }
    double& operator()(int row, int col) { return Checked(row, col); }
    const double& operator()(int row, int col) const { return Checked(row, col); }
    /// The elements row after row, indexed from 0 and unchecked.
    std::span<const double> Items() const { return _array.Items(); }
    /// The elements of one row, indexed from 0 and unchecked.
    std::span<double> RowItems(int row) { return CheckedRow(row); }
    std::span<const double> RowItems(int row) const { return CheckedRow(row); }

    void Init(double value) { _array.Init(value); }
    /// Copies a matrix into the given rows and columns.
    void Set(int firstRow, int lastRow, int firstCol, int lastCol, const KIVmath_Matrix& block);
    void SetRow(int row, const KIVmath_Vector& values);
    void SetCol(int col, const KIVmath_Vector& values);
    void SwapRow(int row, int otherRow);

    /// Indexed like the columns.
    KIVmath_Vector Row(int row) const;
    /// Indexed like the rows.
    KIVmath_Vector Col(int col) const;

    KIVmath_Matrix Transposed() const;
    /// Has this matrix's rows and the other's columns.
    KIVmath_Matrix Multiplied(const KIVmath_Matrix& other) const;
    /// Indexed like the rows.
    KIVmath_Vector Multiplied(const KIVmath_Vector& vector) const;
    KIVmath_Matrix operator*(const KIVmath_Matrix& other) const { return Multiplied(other); }
    KIVmath_Vector operator*(const KIVmath_Vector& vector) const { return Multiplied(vector); }

    /// Inverts by LU and keeps the bounds. A matrix that is not square, or has a pivot of at most 1e-20, raises
    /// KIVStandard_Error with no message and is left as it was.
    void Invert();
    KIVmath_Matrix Inverse() const;

protected:
    void SetLowerRow(int lower) { _array.SetLowerRow(lower); }
    void SetLowerCol(int lower) { _array.SetLowerCol(lower); }

private:
    double& Checked(int row, int col) const {
        if (row < LowerRow() || row > UpperRow() || col < LowerCol() || col > UpperCol()) KIVStandard_Error::Raise(" ");
        return _array(row, col);
    }
    std::span<double> CheckedRow(int row) const {
        if (row < LowerRow() || row > UpperRow()) KIVStandard_Error::Raise(" ");
        return _array.Items().subspan((row - LowerRow()) * ColNumber(), ColNumber());
    }

    KIVmath_DoubleTabOfReal _array;
};
