/*
 * Allocates the three arrays of a sparse matrix and clears its values.
 */
#include "CompressedRows.h"

#include "KIVError.h"

#include <algorithm>

namespace kiv {

CompressedRows::CompressedRows(int rows, int entries) {
    if (rows < 0 || entries < 0) KIVStandard_Error::Raise("Negative matrix size");
    // Adding in std::size_t keeps rows + 1 from overflowing at the largest int.
    _rowStarts.resize(rows + std::size_t{1});
    _columnIndexes.resize(entries);
    _values.resize(entries);
}

void CompressedRows::Reset() {
    std::fill(_values.begin(), _values.end(), 0.0);
}

} // namespace kiv
