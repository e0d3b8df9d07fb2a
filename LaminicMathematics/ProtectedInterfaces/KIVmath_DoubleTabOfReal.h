#pragma once

#include "KIVmath_SingleTab.h"

/// A table of rows and columns, stored row after row. It owns, copies and shares its elements as KIVmath_SingleTab
/// does: a copy owns new ones, the target of an assignment refers to the source's. Indexes are not checked.
class KIV_EXPORT KIVmath_DoubleTabOfReal {
public:
    /// Owns its elements, which are not initialised.
    KIVmath_DoubleTabOfReal(int lowerRow, int upperRow, int lowerCol, int upperCol);
    /// Refers to the caller's contiguous storage, which starts at `first` and must outlive the table.
    KIVmath_DoubleTabOfReal(const double& first, int lowerRow, int upperRow, int lowerCol, int upperCol);

    int LowerRow() const { return _lowerRow; }
    int LowerCol() const { return _lowerCol; }
    int RowNumber() const { return _nbRows; }
    int ColNumber() const { return _nbCols; }

    double& Value(int row, int col) const { return _elements((row - _lowerRow) * _nbCols + (col - _lowerCol)); }
    double& operator()(int row, int col) const { return Value(row, col); }
    /// The elements row after row, indexed from 0.
    std::span<double> Items() const { return _elements.Items(); }

    void Init(const double& value) { _elements.Init(value); }
    /// Renumbers the rows from the given index.
    void SetLowerRow(int lower) { _lowerRow = lower; }
    /// Renumbers the columns from the given index.
    void SetLowerCol(int lower) { _lowerCol = lower; }
    /// Copies the elements, as one block, to the start of the other table; raises KIVStandard_Error when that has
    /// fewer.
    void Copy(KIVmath_DoubleTabOfReal& other) const { _elements.Copy(other._elements); }
    /// Returns owned elements to the arena.
    void Free() { _elements.Free(); }

private:
    int LastOffset() const;

    int _lowerRow;
    int _lowerCol;
    int _nbRows;
    int _nbCols;
    KIVmath_SingleTabOfReal _elements;
};
