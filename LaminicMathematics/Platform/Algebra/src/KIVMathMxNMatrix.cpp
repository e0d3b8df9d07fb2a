/*
 * Keeps a dense matrix by rows in one array, so that products run over contiguous rows. Solving
 * factorises afresh at each call and keeps nothing for the next one.
 */
#include "KIVMathMxNMatrix.h"

#include "DenseLu.h"
#include "KIVError.h"
#include "LargeArrays.h"
#include "VectorKernels.h"

#include <utility>

KIVMathMxNMatrix::KIVMathMxNMatrix(int rows, int columns, double value) : _rows(rows), _columns(columns) {
    if (rows < 0 || columns < 0) KIVStandard_Error::Raise("Negative matrix size");
    // Widened before the product: 50000 x 50000 gives 2.5e9 entries, more than a 32-bit int holds.
    _coefficients = kiv::FilledArray(static_cast<std::size_t>(rows) * columns, value);
}

KIVMathMxNMatrix::KIVMathMxNMatrix(KIVMathMxNMatrix&& other) noexcept {
    *this = std::move(other);
}

KIVMathMxNMatrix& KIVMathMxNMatrix::operator=(KIVMathMxNMatrix&& other) noexcept {
    // The source is left as a valid 0 x 0 matrix, its sizes agreeing with its emptied storage.
    _rows = std::exchange(other._rows, 0);
    _columns = std::exchange(other._columns, 0);
    _coefficients = std::exchange(other._coefficients, {});
    return *this;
}

void KIVMathMxNMatrix::RaiseOutOfRange() {
    KIVStandard_Error::Raise("Matrix index out of range");
}

void KIVMathMxNMatrix::Multiply(const double* x, double* y) const {
    for (std::ptrdiff_t i = 0; i < _rows; ++i) y[i] = kiv::Dot(GetCoefficients() + i * _columns, x, _columns);
}

void KIVMathMxNMatrix::LeftMultiply(const double* x, double* y) const {
    // Cleared before x is read, so x and y must not overlap.
    std::fill_n(y, _columns, 0.0);
    for (std::ptrdiff_t i = 0; i < _rows; ++i) kiv::AddScaled(GetCoefficients() + i * _columns, x[i], y, _columns);
}

void KIVMathMxNMatrix::Transpose(KIVMathMxNMatrix& result) const {
    // Built aside, because result may be this matrix.
    KIVMathMxNMatrix transposed(_columns, _rows);
    for (int i = 0; i < _rows; ++i) {
        for (int j = 0; j < _columns; ++j) transposed.SetCoef(j, i, GetCoef(i, j));
    }
    result = std::move(transposed);
}

int KIVMathMxNMatrix::Solve(const double* rhs, double* x, int count) const {
    if (!rhs || !x || count < 1 || _rows != _columns) return 1;
    const kiv::DenseLu lu(*this);
    // The threshold meets pivots of the equilibrated copy, so the units of the rows and columns
    // hardly matter.
    if (!lu.IsRegular(kiv::DenseLu::kRoundingPivot)) return 1;
    if (x != rhs) std::copy_n(rhs, std::ptrdiff_t{_rows} * count, x);
    lu.Solve(x, count);
    return 0;
}
