/*
 * Gathers a symmetric matrix from single coefficients and solves it by preconditioned conjugate
 * gradients. AddCoef fills the diagonal and the sorted rows of the strict lower triangle, and
 * BuildChains flattens these rows and their transpose into two contiguous arrays. Multiply and
 * Precondition take their off-diagonal values from those arrays, so BuildChains must run again
 * after such a coefficient changes.
 */
#include "KIVMVDSparseSystem.h"

#include "VectorKernels.h"

#include <algorithm>
#include <numeric>

double KIVMVDSparseSystem::Chains::Dot(int line, const std::vector<double>& v) const {
    double sum = 0;
    for (std::size_t k = starts[line]; k < starts[line + 1]; ++k) sum += entries[k].value * v[entries[k].index];
    return sum;
}

void KIVMVDSparseSystem::Reset() {
    _diagonal.clear();
    _lower.clear();
}

void KIVMVDSparseSystem::Resize(int dimension) {
    _diagonal.resize(dimension);
    _lower.resize(dimension);
}

void KIVMVDSparseSystem::ZeroValues() {
    std::ranges::fill(_diagonal, 0);
    for (std::vector<Entry>& row : _lower)
        for (Entry& entry : row) entry.value = 0;
}

void KIVMVDSparseSystem::AddCoef(double value, int i, int j) {
    if (i == j) {
        _diagonal[i] += value;
        return;
    }
    // The smaller index becomes the column, so (2, 5) and (5, 2) both land in row 5 at column 2.
    const auto [column, row] = std::minmax(i, j);
    std::vector<Entry>& entries = _lower[row];
    const auto place = std::ranges::lower_bound(entries, column, {}, &Entry::index);
    if (place != entries.end() && place->index == column)
        place->value += value;
    else
        entries.insert(place, {column, value});
}

void KIVMVDSparseSystem::BuildChains() {
    _rows = {{0}, {}};
    _columns.starts.assign(GetDimension() + 1, 0);
    for (const std::vector<Entry>& row : _lower) {
        _rows.entries.insert(_rows.entries.end(), row.begin(), row.end());
        _rows.starts.push_back(_rows.entries.size());
        // Each count goes one place to the right, so that the partial sum yields starts: column
        // counts 2, 0, 1 are held as 0, 2, 0, 1 and become 0, 2, 2, 3.
        for (const Entry& entry : row) ++_columns.starts[entry.index + 1];
    }
    std::partial_sum(_columns.starts.begin(), _columns.starts.end(), _columns.starts.begin());
    _columns.entries.resize(_rows.entries.size());
    // A write position for each column, copied because the starts themselves must survive. Rows
    // are visited in ascending order, which leaves each column sorted by row.
    std::vector<std::size_t> next = _columns.starts;
    for (int row = 0; row < GetDimension(); ++row)
        for (const Entry& entry : _lower[row]) _columns.entries[next[entry.index]++] = {row, entry.value};
}

void KIVMVDSparseSystem::Multiply(const std::vector<double>& v, std::vector<double>& y) const {
    y.resize(GetDimension());
    // y is written while v is still being read, so the two must be different vectors.
    for (int i = 0; i < GetDimension(); ++i) y[i] = _rows.Dot(i, v) + _diagonal[i] * v[i] + _columns.Dot(i, v);
}

// Without relaxation this is symmetric Gauss-Seidel, the inverse of (D + L) D^-1 (D + L^T). Only the backward sweep is
// relaxed, and not its first step.
void KIVMVDSparseSystem::Precondition(const std::vector<double>& r, std::vector<double>& z) const {
    const int n = GetDimension();
    const auto overDiagonal = [&](int i, double value) { return _diagonal[i] != 0 ? value / _diagonal[i] : 0; };
    // Row i refers only to smaller indices, already computed in this sweep, so the old contents of
    // z have no influence. z must already have n elements.
    for (int i = 0; i < n; ++i) z[i] = overDiagonal(i, r[i] - _rows.Dot(i, z));
    for (int i = n - 2; i >= 0; --i) z[i] = _relaxation * (z[i] - overDiagonal(i, _columns.Dot(i, z)));
}

int KIVMVDSparseSystem::SolveCGSSOR(std::vector<double>& x, const std::vector<double>& b,
                                    const std::vector<double>& x0) const {
    x = x0;
    const int n = GetDimension();
    const double bb = kiv::Dot(b, b);
    if (n == 0 || bb == 0) return 0;

    std::vector<double> r, z(n), q;
    Multiply(x, r);
    for (int i = 0; i < n; ++i) r[i] = b[i] - r[i];
    Precondition(r, z);
    std::vector<double> p = z;
    double rz = kiv::Dot(z, r);

    int iterations = 0;
    // Seeding with bb makes the first ratio 1, so a tolerance below 1 enters the loop whatever the
    // residual of x0.
    for (double rrPrevious = bb; iterations < _maxIterations && rrPrevious / bb > _tolerance * _tolerance;
         ++iterations) {
        Multiply(p, q);
        const double pq = kiv::Dot(p, q);
        if (rz == 0 || pq == 0) break; // the solution is exact
        rrPrevious = kiv::Dot(r, r);
        const double alpha = rz / pq;
        for (int i = 0; i < n; ++i) {
            x[i] += alpha * p[i];
            r[i] -= alpha * q[i];
        }
        Precondition(r, z);
        const double rzNext = kiv::Dot(z, r), beta = rzNext / rz;
        for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
        rz = rzNext;
    }
    return iterations;
}
