/*
 * Stores the lower triangle of a symmetric matrix packed by rows, row i holding i + 1 values, and
 * works on those rows directly for products, the norm and triangular solves. Cholesky goes through
 * a square working copy, and general solves through a full matrix with row pivoting, which also
 * suits indefinite matrices.
 */
#include "KIVMathNxNFullSymMatrix.h"

#include "DenseLdlt.h"
#include "KIVError.h"
#include "LargeArrays.h"
#include "VectorKernels.h"

#include <memory>
#include <utility>

namespace {

KIVMathMxNMatrix Expanded(const KIVMathNxNFullSymMatrix& matrix) {
    const int n = matrix.GetSize();
    KIVMathMxNMatrix full(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) full.SetCoef(i, j, matrix.GetCoef(i, j));
    }
    return full;
}

} // namespace

KIVMathNxNFullSymMatrix::KIVMathNxNFullSymMatrix(int size, double value) : _size(size) {
    if (size < 0) KIVStandard_Error::Raise("Negative matrix size");
    _coefficients = kiv::FilledArray(GetNbCoef(), value);
}

KIVMathNxNFullSymMatrix::KIVMathNxNFullSymMatrix(KIVMathNxNFullSymMatrix&& other) noexcept {
    *this = std::move(other);
}

KIVMathNxNFullSymMatrix& KIVMathNxNFullSymMatrix::operator=(KIVMathNxNFullSymMatrix&& other) noexcept {
    _size = std::exchange(other._size, 0);
    _coefficients = std::exchange(other._coefficients, {});
    return *this;
}

void KIVMathNxNFullSymMatrix::RaiseOutOfRange() {
    KIVStandard_Error::Raise("Matrix index out of range");
}

void KIVMathNxNFullSymMatrix::Multiply(const double* x, double* y) const {
    for (int i = 0; i < _size; ++i) {
        const double* row = GetRow(i);
        y[i] = kiv::Dot(row, x, i + 1);
        // Row i also stands for column i above the diagonal, so it adds to the earlier results,
        // which are already set. For rows (2) and (1, 3) with x = (1, 1), y[0] starts at 2 and
        // becomes 3 when row 1 is met, while y[1] is 4.
        kiv::AddScaled(row, x[i], y, i);
    }
}

double KIVMathNxNFullSymMatrix::Norm() const {
    double sum = 0.0;
    for (int i = 0; i < _size; ++i) {
        const double* row = GetRow(i);
        // Entries off the diagonal are stored once but count twice.
        sum += 2.0 * kiv::Dot(row, row, i) + row[i] * row[i];
    }
    return std::sqrt(sum);
}

int KIVMathNxNFullSymMatrix::Cholesky(KIVMathNxNFullSymMatrix& factor, double minPivot, Pivot* failure) const {
    const auto storage = kiv::UninitialisedArray(static_cast<std::size_t>(_size) * _size);
    const kiv::DenseBlock ldlt(storage.get(), _size, _size);
    kiv::UnpackLower(GetFullSymMatrixCoef(), ldlt);
    // The limit applies to D, the squares of the factor's diagonal. Keeping it at 0 or more makes
    // every accepted pivot positive, as the square roots below need.
    const auto done = static_cast<int>(kiv::FactorPanel(ldlt, {.limit = std::max(minPivot, 0.0)}));
    if (done < _size) {
        if (failure) *failure = {done, ldlt(done, done)};
        return 1;
    }

    // Written only after success, so a refused pivot leaves factor as it was, and factor may be
    // this matrix.
    if (factor._size != _size) factor = KIVMathNxNFullSymMatrix(_size);
    for (int i = 0; i < _size; ++i) factor.SetCoef(i, i, std::sqrt(ldlt(i, i)));
    for (int j = 0; j < _size; ++j) {
        const double root = factor.GetCoef(j, j);
        // L D L^T becomes a Cholesky factor by scaling each column by the root of its pivot. Rows
        // (4) and (2, 5) give D = (4, 4) and L(1, 0) = 0.5, hence the factor rows (2) and (1, 2).
        for (int i = j + 1; i < _size; ++i) factor.SetCoef(i, j, ldlt(i, j) * root);
    }
    return 0;
}

int KIVMathNxNFullSymMatrix::SolveCholesky(double* rhs, double* x, const KIVMathNxNFullSymMatrix& factor) const {
    if (!rhs || factor._size != _size) return 1;
    if (!x) x = rhs;
    for (int i = 0; i < _size; ++i) {
        const double* row = factor.GetRow(i);
        // Uses only values of x already solved, and reads rhs[i] before writing x[i], so both may
        // be the same array.
        x[i] = (rhs[i] - kiv::Dot(row, x, i)) / row[i];
    }
    for (int i = _size - 1; i >= 0; --i) {
        const double* row = factor.GetRow(i);
        x[i] /= row[i];
        // Row i of the factor is column i of its transpose: once x[i] is known, its share is taken
        // from all earlier unknowns.
        kiv::AddScaled(row, -x[i], x, i);
    }
    return 0;
}

int KIVMathNxNFullSymMatrix::Solve(double* rhs, int count) const {
    return Expanded(*this).Solve(rhs, rhs, count);
}

int KIVMathNxNFullSymMatrix::Inverse(KIVMathMxNMatrix& inverse) const {
    KIVMathMxNMatrix solutions(_size, _size);
    for (int i = 0; i < _size; ++i) solutions.SetCoef(i, i, 1.0);
    // An empty matrix skips Solve, which would report a count of 0 as an error.
    if (_size > 0 && Solve(solutions.GetCoefficients(), _size) != 0) return 1;
    // The solutions are the columns. Rounding leaves them slightly unsymmetric, and only this way round is A X = I.
    solutions.Transpose(inverse);
    return 0;
}
