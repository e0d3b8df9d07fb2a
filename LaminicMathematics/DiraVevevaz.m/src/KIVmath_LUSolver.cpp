/*
 * Factors a square matrix into triangular factors with row exchanges, and solves systems with the
 * result. The constructor factors a copy and records whether that worked; Solve and Invert raise
 * an error if it did not. Both reuse the same factors and exchange list, so further right-hand
 * sides cost only substitutions.
 */
#include "KIVmath_LUSolver.h"

#include "KIVmath_Kernels.h"

namespace {

/// Subtracts from a(row, col) the first `count` products of the factors.
void Eliminate(KIVmath_Matrix& a, int row, int col, int count) {
    double sum = a(row, col);
    for (int k = 1; k <= count; ++k) sum -= a(row, k) * a(k, col);
    a(row, col) = sum;
}

/// The row of the largest scaled entry on or below the diagonal; the last of equal ones.
int PivotRow(const KIVmath_Matrix& a, const KIVmath_Vector& scale, int col) {
    int best = col;
    double largest = 0;
    for (int row = col; row <= a.UpperRow(); ++row) {
        const double size = scale(row) * std::abs(a(row, col));
        if (size >= largest) {
            largest = size;
            best = row;
        }
    }
    return best;
}

} // namespace

// Overwrites a with both factors: the upper one on and above the diagonal, the lower one below it
// with its unit diagonal left out. index(j) is the row exchanged with row j. Returns 1 for an
// unusable pivot, with a partly overwritten.
int KIVmath_LUDecompose(KIVmath_Matrix& a, KIVmath_IntegerVector& index, double minPivot) {
    const int n = a.RowNumber();
    KIVmath_Vector scale(1, n);
    for (int i = 1; i <= n; ++i) {
        double largest = 0;
        for (double value : a.RowItems(i)) largest = std::max(largest, std::abs(value));
        if (!kiv::IsUsablePivot(largest, minPivot)) return 1;
        // Scaling makes pivots compare relative to their rows, so a row of large numbers is not
        // preferred for its size alone.
        scale(i) = 1 / largest;
    }

    for (int j = 1; j <= n; ++j) {
        // In column 3, row 2 subtracts one product and row 5 two. Going downwards matters, as each
        // row uses finished entries above it.
        for (int i = 1; i <= n; ++i) Eliminate(a, i, j, std::min(i, j) - 1);
        index(j) = PivotRow(a, scale, j);
        a.SwapRow(index(j), j);
        // Row j's scale follows it to its new place; scale(j) is not read again.
        scale(index(j)) = scale(j);
        if (!kiv::IsUsablePivot(a(j, j), minPivot)) return 1;
        const double inverse = 1 / a(j, j);
        for (int i = j + 1; i <= n; ++i) a(i, j) *= inverse;
    }
    return 0;
}

void KIVmath_LUSolve(const KIVmath_Matrix& lu, const KIVmath_IntegerVector& index, KIVmath_Vector& b) {
    const int n = lu.RowNumber();
    // Counts rows from 1 whatever the bounds of b, which lets Invert pass columns that start at 0.
    const auto x = [&](int row) -> double& { return b(b.Lower() + (row - 1)); };

    int firstNonZero = 1;
    for (int i = 1; i <= n; ++i) {
        // Exchanges must be replayed in the order of the factorisation, each before its row is
        // reduced.
        std::swap(x(i), x(index(i)));
        for (int j = firstNonZero; j < i; ++j) x(i) -= lu(i, j) * x(j);
        // Leading zeros contribute nothing, which shortens the work for the unit columns of
        // Invert.
        if (firstNonZero == i && x(i) == 0) ++firstNonZero;
    }
    for (int i = n; i >= 1; --i) {
        for (int j = i + 1; j <= n; ++j) x(i) -= lu(i, j) * x(j);
        x(i) /= lu(i, i);
    }
}

KIVmath_LUSolver::KIVmath_LUSolver(const KIVmath_Matrix& a, double minPivot)
    : _lu(1, a.RowNumber(), 1, a.ColNumber()), _index(1, a.RowNumber()) {
    if (a.RowNumber() != a.ColNumber()) KIVStandard_Error::Raise(" ");
    _lu = a;
    _done = KIVmath_LUDecompose(_lu, _index, minPivot) == 0;
}

void KIVmath_LUSolver::Solve(KIVmath_Vector& b) const {
    CheckDone();
    if (b.Length() != _lu.RowNumber()) KIVStandard_Error::Raise();
    KIVmath_LUSolve(_lu, _index, b);
}

void KIVmath_LUSolver::Solve(const KIVmath_Vector& b, KIVmath_Vector& x) const {
    CheckDone();
    if (b.Length() < _lu.RowNumber()) KIVStandard_Error::Raise(" ");
    x = b;
    KIVmath_LUSolve(_lu, _index, x);
}

// Solves for one unit column at a time. It reads only the stored factors, so the result may
// overwrite the matrix that was factored.
void KIVmath_LUSolver::Invert(KIVmath_Matrix& inverse) const {
    CheckDone();
    const int n = _lu.RowNumber();
    for (int j = 0; j < n; ++j) {
        KIVmath_Vector column(0, n - 1, 0.0);
        column(j) = 1;
        KIVmath_LUSolve(_lu, _index, column);
        for (int i = 0; i < n; ++i) inverse(inverse.LowerRow() + i, inverse.LowerCol() + j) = column(i);
    }
}

void KIVmath_LUSolver::CheckDone() const {
    if (!_done) KIVStandard_Error::Raise(" ");
}
