/*
 * Multiplies a matrix in compressed rows, or its transpose, by a raw vector. Both products walk
 * the rows once in storage order: the plain one gathers a row into one sum, the transposed one
 * scatters it over y.
 */
#include "KIVMathSparseMxNMatrix.h"

#include "KIVError.h"

#include <algorithm>

KIVMathSparseMxNMatrix::KIVMathSparseMxNMatrix(int rows, int columns, int entries)
    : CompressedRows(rows, entries), _columns(columns) {
    // The base class is constructed first, from the rows and entries, so the column count is
    // checked last.
    if (columns < 0) KIVStandard_Error::Raise("Negative matrix size");
}

int KIVMathSparseMxNMatrix::Multiply(const double* x, double* y) const {
    if (!x || !y) return 1;
    const int* starts = GetRowStarts();
    const int* columns = GetColumnIndexes();
    const double* values = GetValues();
    for (int row = 0; row < GetNbRows(); ++row) {
        double sum = 0.0;
        for (int k = starts[row]; k < starts[row + 1]; ++k) sum += values[k] * x[columns[k]];
        y[row] = sum;
    }
    return 0;
}

int KIVMathSparseMxNMatrix::MultiplyByTranspose(const double* x, double* y, int overwrite) const {
    if (!x || !y) return 1;
    // The loop below only adds, so without this clearing the product accumulates on what y holds.
    if (overwrite) std::fill_n(y, _columns, 0.0);
    const int* starts = GetRowStarts();
    const int* columns = GetColumnIndexes();
    const double* values = GetValues();
    for (int row = 0; row < GetNbRows(); ++row) {
        const double factor = x[row];
        for (int k = starts[row]; k < starts[row + 1]; ++k) y[columns[k]] += values[k] * factor;
    }
    return 0;
}
