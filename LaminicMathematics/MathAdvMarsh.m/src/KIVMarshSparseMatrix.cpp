/*
 * Builds a symmetric matrix in two phases that share the row starts as their switch: while these
 * are empty, rows are collected through a mask and a list of active columns; once FreezeProfil has
 * filled them, the pattern is fixed and the values can be read, written and multiplied. BeginLine
 * and NextColumn move a single cursor kept in the object, so only one traversal can run at a time.
 */
#include "KIVMarshSparseMatrix.h"

#include "KIVMathNxNFullSymMatrix.h"
#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kWrongShape = 10;

} // namespace

// The vectors take their size from _dimension, which must therefore stay declared before them.
KIVMarshSparseMatrix::KIVMarshSparseMatrix(int dimension)
    : _dimension(std::max(dimension, 0)), _rows(_dimension), _isActive(_dimension, 0) {}

int KIVMarshSparseMatrix::CheckLine(int row) const {
    if (row < 0 || row >= _dimension) return KIV_REPORT(" Wrong Line", kWrongShape);
    return IsFrozen() ? KIV_REPORT_NULL(kiv::kNullInput) : 0;
}

int KIVMarshSparseMatrix::InitLine(int row) {
    if (const int code = CheckLine(row)) return code;
    // Clears the mask only where it is set, so the cost follows the number of active columns and
    // not the dimension.
    for (const int column : _activeColumns) _isActive[column] = 0;
    _activeColumns = _rows[row];
    for (const int column : _activeColumns) _isActive[column] = 1;
    return 0;
}

int KIVMarshSparseMatrix::SetActiveColumn(int column) {
    if (column < 0 || column >= std::ssize(_isActive)) return KIV_REPORT_NULL(kiv::kNullInput);
    // The mask keeps duplicates out of the list, which SortActiveColumns relies on.
    if (!_isActive[column]) _activeColumns.push_back(column);
    _isActive[column] = 1;
    return 0;
}

// For row 4 with active columns 7, 1 and 4, the row stores 1 and 4. The active set itself stays, 7
// included, so InitLine must come before the next row.
int KIVMarshSparseMatrix::StoreLine(int row) {
    if (const int code = CheckLine(row)) return code;
    SortActiveColumns();
    _rows[row].assign(_activeColumns.begin(), std::upper_bound(_activeColumns.begin(), _activeColumns.end(), row));
    return 0;
}

/// Reads them off the mask when they are close together, as sorting costs some dozens of steps per column.
void KIVMarshSparseMatrix::SortActiveColumns() {
    constexpr int kWidestMeanGap = 32;
    if (_activeColumns.empty()) return;
    const auto [lowest, highest] = std::ranges::minmax(_activeColumns);
    // Three columns from 0 to 200 give 200 / 32 = 6 > 3 and are sorted; from 0 to 100 they give 3,
    // and the mask is scanned.
    if ((highest - lowest) / kWidestMeanGap > std::ssize(_activeColumns)) {
        std::sort(_activeColumns.begin(), _activeColumns.end());
        return;
    }
    // Each column is written, but kept only if the mask, which must be exactly 0 or 1, advances
    // the pointer. For 5, 2, 4 the 3 is overwritten by 4. The highest column is active, so no
    // write passes the end of the list.
    int* next = _activeColumns.data();
    for (int column = lowest; column <= highest; ++column) {
        *next = column;
        next += _isActive[column];
    }
}

int KIVMarshSparseMatrix::FreezeProfil() {
    if (IsFrozen()) return 0;
    if (_rows.empty()) return KIV_REPORT_NULL(kiv::kNullInput);
    std::int64_t entries = 0;
    int emptyRows = 0;
    for (int row = 0; row < _dimension; ++row) {
        entries += std::ssize(_rows[row]);
        if (!_rows[row].empty()) continue;
        ++emptyRows;
        if (!_mute) KIVZMDOutput::GetOut() << "FreezeProfil Pb a la ligne " << row << '\n';
    }
    if (entries == 0) return KIV_REPORT(" Zero Coefficients !!", kiv::kFailure);
    if (entries > std::numeric_limits<int>::max()) return KIV_REPORT_NULL(kiv::kNullInput);

    _values.assign(entries, 0.0);
    _columns.reserve(entries);
    // From here on IsFrozen holds. Rows {0} and {0, 1} give the starts 0, 1, 3 and the columns 1,
    // 1, 2. The reserve above spares the loop any allocation.
    _rowStarts.assign(_dimension + 1, 0);
    for (int row = 0; row < _dimension; ++row) {
        for (const int column : _rows[row]) _columns.push_back(column + 1);
        _rowStarts[row + 1] = static_cast<int>(_columns.size());
    }
    BeginLine(0);
    if (!_mute)
        KIVZMDOutput::GetOut() << " FreezeProfil() : Nombre de coeff actif = " << entries << " / "
                               << KIVMathNxNFullSymMatrix::PackedIndex(_dimension, 0) << '\n';
    // Assigning new vectors gives the memory back, which clear() would not.
    _rows = decltype(_rows)();
    _isActive = decltype(_isActive)();
    _activeColumns = decltype(_activeColumns)();
    // Still a success: filling or factorising the empty row fails later.
    if (emptyRows > 0) KIV_REPORT("  Invalid FreezeProfil ", kWrongShape);
    return 0;
}

int KIVMarshSparseMatrix::FillFrom(const KIVMathNxNFullSymMatrix& dense) {
    if (dense.GetSize() != _dimension) return KIV_REPORT(" Wrong dimension in FillFrom", kWrongShape);
    for (int row = 0; row < _dimension; ++row) {
        // A pattern stored earlier is kept and joined with the non-zero entries of the dense row.
        if (const int code = InitLine(row)) return code;
        const double* entries = dense.GetRow(row);
        for (int column = 0; column <= row; ++column)
            if (entries[column] != 0.0) SetActiveColumn(column);
        StoreLine(row);
    }
    if (const int code = FreezeProfil()) return code;
    for (int row = 0; row < _dimension; ++row) {
        const double* entries = dense.GetRow(row);
        for (int k = _rowStarts[row]; k < _rowStarts[row + 1]; ++k) _values[k] = entries[_columns[k] - 1];
    }
    return 0;
}

void KIVMarshSparseMatrix::GetProfile(int*& starts, int*& columns) {
    starts = IsFrozen() ? _rowStarts.data() : nullptr;
    columns = IsFrozen() ? _columns.data() : nullptr;
}

int KIVMarshSparseMatrix::GetNbCoef() {
    // A failed freeze leaves no row starts, so the next line then reports and gives 0.
    FreezeProfil();
    return GetLineStart(_dimension);
}

int KIVMarshSparseMatrix::GetLineStart(int row) const {
    // The row may equal the dimension, which gives the total number of entries.
    return row >= 0 && row < std::ssize(_rowStarts) ? _rowStarts[row] : KIV_REPORT_NULL(0);
}

int KIVMarshSparseMatrix::CurrentColumn() const {
    return _position < _lineEnd ? _columns[_position] - 1 : -1;
}

int KIVMarshSparseMatrix::BeginLine(int row) {
    if (!IsFrozen() || row < 0 || row >= _dimension) return KIV_REPORT_NULL(-1);
    _position = _rowStarts[row];
    _lineEnd = _rowStarts[row + 1];
    return CurrentColumn();
}

int KIVMarshSparseMatrix::NextColumn() {
    if (!IsFrozen()) return KIV_REPORT_NULL(-1);
    if (_position < _lineEnd) ++_position;
    return CurrentColumn();
}

int KIVMarshSparseMatrix::Multiply(const double* x, double* y) const {
    if (!x || !y || !IsFrozen()) return KIV_REPORT_NULL(kiv::kNullInput);
    std::fill_n(y, _dimension, 0.0);
    for (int row = 0; row < _dimension; ++row) {
        double sum = 0;
        for (int k = _rowStarts[row]; k < _rowStarts[row + 1]; ++k) {
            const int column = _columns[k] - 1;
            sum += _values[k] * x[column];
            // An entry below the diagonal also stands for its mirror image: (2, 0) adds to y[2]
            // through the sum and to y[0] here. As y is cleared first, it must not overlap x.
            if (column < row) y[column] += _values[k] * x[row];
        }
        y[row] += sum;
    }
    return 0;
}

// Rows {3} and {4, 5} give 2 * 50 = 100, less 9 and 16 with the switch: the root of 75.
double KIVMarshSparseMatrix::GetNorm() const {
    if (!IsFrozen()) return KIV_REPORT_NULL(0);
    double squares = 2 * kiv::Dot(_values.data(), _values.data(), std::ssize(_values));
    for (int row = 0; _diagonalSwitch && row < _dimension; ++row) {
        const int first = _rowStarts[row];
        if (first < _rowStarts[row + 1]) squares -= _values[first] * _values[first];
    }
    return std::sqrt(squares);
}
