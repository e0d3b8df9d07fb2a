#pragma once

#include "KIVBoundedArray1.h"

/// A table with explicit row and column bounds, stored row after row, possibly empty.
///
/// Bad bounds, an index out of bounds and unequal shapes raise KIVStandard_Error with no message.
template <class T>
class KIVBoundedArray2 {
public:
    /// Value-initialised elements.
    KIVBoundedArray2(int lowerRow, int upperRow, int lowerCol, int upperCol)
        : _lowerRow(lowerRow), _lowerCol(lowerCol), _nbRows(Storage::CheckedLength(lowerRow, upperRow)),
          _nbCols(Storage::CheckedLength(lowerCol, upperCol)),
          _storage(1, Storage::CheckedLength(1, std::int64_t{_nbRows} * _nbCols)) {}
    KIVBoundedArray2(int lowerRow, int upperRow, int lowerCol, int upperCol, const T& value)
        : KIVBoundedArray2(lowerRow, upperRow, lowerCol, upperCol) {
        Init(value);
    }

    int LowerRow() const { return _lowerRow; }
    int UpperRow() const { return _lowerRow + (_nbRows - 1); }
    int LowerCol() const { return _lowerCol; }
    int UpperCol() const { return _lowerCol + (_nbCols - 1); }
    int NbRows() const { return _nbRows; }
    int NbCols() const { return _nbCols; }

    const T& Value(int row, int col) const { return _storage.begin()[Offset(row, col)]; }
    T& ChangeValue(int row, int col) { return _storage.begin()[Offset(row, col)]; }
    void SetValue(int row, int col, T value) { ChangeValue(row, col) = std::move(value); }
    const T& operator()(int row, int col) const { return Value(row, col); }
    T& operator()(int row, int col) { return ChangeValue(row, col); }

    void Init(const T& value) { _storage.Init(value); }

    /// Copies the elements of a table of equal shape and keeps the bounds.
    void Assign(const KIVBoundedArray2& other) {
        if (other._nbCols != _nbCols) KIVStandard_Error::Raise();
        _storage.Assign(other._storage);
    }

    /// The elements row after row, indexed from 0 and unchecked.
    std::span<T> Items() { return _storage.Items(); }
    std::span<const T> Items() const { return _storage.Items(); }

private:
    using Storage = KIVBoundedArray1<T>;

    int Offset(int row, int col) const {
        if (row < _lowerRow || row > UpperRow() || col < _lowerCol || col > UpperCol()) KIVStandard_Error::Raise();
        return (row - _lowerRow) * _nbCols + (col - _lowerCol);
    }

    int _lowerRow;
    int _lowerCol;
    int _nbRows;
    int _nbCols;
    Storage _storage;
};
