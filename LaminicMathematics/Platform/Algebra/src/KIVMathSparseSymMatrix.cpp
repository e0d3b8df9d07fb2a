/*
 * Multiplies a symmetric matrix by a vector from its lower triangle alone, and sizes the work
 * vectors of iterative solvers.
 */
#include "KIVMathSparseSymMatrix.h"

#include <new>

int KIVMathSparseSymMatrix::Multiply(const double* x, double* y) const {
    if (!x || !y) return 1;
    const int* starts = GetRowStarts();
    const int* columns = GetColumnIndexes();
    const double* values = GetValues();
    for (int row = 0; row < GetDimension(); ++row) {
        const double own = x[row];
        int end = starts[row + 1];
        double sum = 0.0;
        // The diagonal entry must count once, so it is taken off the end before the loop that uses
        // each entry twice.
        if (end > starts[row] && columns[end - 1] == row) sum = values[--end] * own;
        for (int k = starts[row]; k < end; ++k) {
            const double value = values[k];
            sum += value * x[columns[k]];
            y[columns[k]] += value * own; // an earlier row, so already set
        }
        // Assigned, not added, so y needs no clearing; later rows then add their mirrored share to
        // it.
        y[row] = sum;
    }
    return 0;
}

int KIVMathSparseSymMatrix::InitSolve() {
    try {
        for (std::vector<double>& vector : _work) vector.resize(GetDimension());
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}
