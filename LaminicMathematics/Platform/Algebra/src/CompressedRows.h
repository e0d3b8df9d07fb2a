#pragma once

#include <vector>

namespace kiv {

/// The storage of a sparse matrix by rows: three arrays that the caller fills, all zero at first.
///
/// Row i holds the entries GetRowStarts()[i] to GetRowStarts()[i + 1] - 1. Positions AND columns count from 0, unlike
/// the columns that the sparse solvers take. The products trust the arrays.
class CompressedRows {
public:
    int GetNbRows() const { return static_cast<int>(_rowStarts.size()) - 1; }
    int GetNbCoef() const { return static_cast<int>(_values.size()); }

    /// GetNbRows() + 1 positions.
    int* GetRowStarts() { return _rowStarts.data(); }
    const int* GetRowStarts() const { return _rowStarts.data(); }

    /// GetNbCoef() columns.
    int* GetColumnIndexes() { return _columnIndexes.data(); }
    const int* GetColumnIndexes() const { return _columnIndexes.data(); }

    /// GetNbCoef() values.
    double* GetValues() { return _values.data(); }
    const double* GetValues() const { return _values.data(); }

    /// Sets every value to 0 and keeps the pattern.
    void Reset();

protected:
    /// A negative count raises KIVStandard_Error.
    CompressedRows(int rows, int entries);
    ~CompressedRows() = default;

private:
    std::vector<int> _rowStarts;
    std::vector<int> _columnIndexes;
    std::vector<double> _values;
};

} // namespace kiv
