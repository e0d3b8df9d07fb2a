#pragma once

#include <vector>

class KIVMathNxNFullSymMatrix;

/// A sparse symmetric matrix, stored as its lower triangle by rows and indexed from 0.
///
/// First give each row its pattern (InitLine, SetActiveColumn, StoreLine), then FreezeProfil, then write the values.
/// Operations that return a status give 0 on success, 10 for a wrong row or dimension, and 666 in the wrong phase.
/// One object serves one thread at a time.
class KIVMarshSparseMatrix {
public:
    explicit KIVMarshSparseMatrix(int dimension);
    virtual ~KIVMarshSparseMatrix() = default;

    int GetDimension() const { return _dimension; }
    /// Silences FreezeProfil.
    void SetMute(bool mute) { _mute = mute; }
    /// See GetNorm; set by default.
    void SetDiagonalSwitch(bool set) { _diagonalSwitch = set; }

    /// Makes the columns that the row holds the only active ones.
    int InitLine(int row);
    int SetActiveColumn(int column);
    /// The row now holds the active columns up to its diagonal.
    int StoreLine(int row);

    /// Compresses the rows, with all values 0. Returns 1 without any entry; an empty row is reported but tolerated.
    int FreezeProfil();
    /// Takes pattern and values from the non-zero entries of a dense matrix.
    int FillFrom(const KIVMathNxNFullSymMatrix& dense);

    /// Null before the freeze.
    double* GetValues() { return IsFrozen() ? _values.data() : nullptr; }
    /// The row starts, from 0, and the columns, from ONE. Null before the freeze.
    void GetProfile(int*& starts, int*& columns);
    /// The number of entries; freezes first if need be.
    int GetNbCoef();
    int GetLineStart(int row) const;

    /// The first column of a row, then each next one; -1 after the last.
    int BeginLine(int row);
    int NextColumn();

    int Multiply(const double* x, double* y) const;

    /// The root of twice the sum of the squared entries, less, with the diagonal switch, the square of the FIRST entry
    /// of each row. That only approximates the Frobenius norm, but the condition estimates that callers see rest on it.
    double GetNorm() const;

private:
    bool IsFrozen() const { return !_rowStarts.empty(); }
    int CheckLine(int row) const;
    void SortActiveColumns();
    int CurrentColumn() const;

    int _dimension;
    std::vector<std::vector<int>> _rows; // until the freeze, as are the next two
    std::vector<unsigned char> _isActive;
    std::vector<int> _activeColumns;
    std::vector<int> _rowStarts;
    std::vector<int> _columns;
    std::vector<double> _values;
    int _position = 0;
    int _lineEnd = 0;
    bool _diagonalSwitch = true;
    bool _mute = false;
};
