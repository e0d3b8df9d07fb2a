/*
 * Sets up a two-dimensional table over one linear array, either allocated or laid over elements
 * the caller supplies.
 */
#include "KIVmath_DoubleTabOfReal.h"

#include "KIVBoundedArray1.h"

namespace {

constexpr auto& CheckedLength = KIVBoundedArray1<double>::CheckedLength;

} // namespace

KIVmath_DoubleTabOfReal::KIVmath_DoubleTabOfReal(int lowerRow, int upperRow, int lowerCol, int upperCol)
    : _lowerRow(lowerRow), _lowerCol(lowerCol), _nbRows(CheckedLength(lowerRow, upperRow)),
      _nbCols(CheckedLength(lowerCol, upperCol)), _elements(0, LastOffset()) {}

KIVmath_DoubleTabOfReal::KIVmath_DoubleTabOfReal(const double& first, int lowerRow, int upperRow, int lowerCol,
                                                 int upperCol)
    : _lowerRow(lowerRow), _lowerCol(lowerCol), _nbRows(CheckedLength(lowerRow, upperRow)),
      _nbCols(CheckedLength(lowerCol, upperCol)), _elements(first, 0, LastOffset()) {}

// Reads both counts, so they must be initialised before _elements. A 2 x 3 table gives 5. The
// product is taken in 64 bits, before an int could overflow.
int KIVmath_DoubleTabOfReal::LastOffset() const {
    return CheckedLength(1, std::int64_t{_nbRows} * _nbCols) - 1;
}
