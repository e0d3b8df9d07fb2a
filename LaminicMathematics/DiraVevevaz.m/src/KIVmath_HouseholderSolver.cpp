#include "KIVmath_HouseholderSolver.h"

#include "KIVmath_Kernels.h"

namespace {

/// [A B], indexed from 1.
KIVmath_Matrix SideBySide(const KIVmath_Matrix& a, const KIVmath_Matrix& b) {
    KIVmath_Matrix both(1, a.RowNumber(), 1, a.ColNumber() + b.ColNumber());
    both.Set(1, both.UpperRow(), 1, a.ColNumber(), a);
    both.Set(1, both.UpperRow(), a.ColNumber() + 1, both.UpperCol(), b);
    return both;
}

/// Reflects rows j and beyond so that column j ends at its diagonal; false when that column is dependent.
bool Reflect(KIVmath_Matrix& q, int j, double epsilon) {
    // The products of column j with itself and with the later ones, gathered row by row to follow the storage.
    KIVmath_Vector products(j, q.UpperCol(), 0.0);
    for (int i = j; i <= q.UpperRow(); ++i)
        if (q(i, j) != 0) kiv::AddScaled(products.Items(), q(i, j), q.RowItems(i).subspan(j - 1));

    // The sign opposite to the head's avoids cancellation.
    const double head = q(j, j), squareNorm = products(j);
    const double diagonal = head >= 0 ? -std::sqrt(squareNorm) : std::sqrt(squareNorm);
    if (!kiv::IsUsablePivot(diagonal, epsilon)) return false;

    KIVmath_Vector factors(j + 1, q.UpperCol());
    for (int col = j + 1; col <= q.UpperCol(); ++col)
        factors(col) = (diagonal * q(j, col) - products(col)) / (squareNorm - diagonal * head);
    kiv::AddScaled(q.RowItems(j).subspan(j), head - diagonal, factors.Items());
    for (int i = j + 1; i <= q.UpperRow(); ++i)
        if (q(i, j) != 0) kiv::AddScaled(q.RowItems(i).subspan(j), q(i, j), factors.Items());
    q(j, j) = diagonal;
    return true;
}

} // namespace

KIVmath_HouseholderSolver::KIVmath_HouseholderSolver(const KIVmath_Matrix& a, const KIVmath_Matrix& b, double epsilon)
    : _solution(1, a.ColNumber(), 1, b.ColNumber(), 0.0) {
    const int n = a.ColNumber();
    if (a.LowerCol() != 1 || b.LowerCol() != 1 || a.RowNumber() != b.RowNumber() || n > a.RowNumber())
        KIVStandard_Error::Raise(" ");

    KIVmath_Matrix q = SideBySide(a, b);
    for (int j = 1; j <= n; ++j)
        if (!Reflect(q, j, epsilon)) return;

    for (int k = 1; k <= b.ColNumber(); ++k)
        for (int i = n; i >= 1; --i) {
            double sum = 0;
            for (int j = i + 1; j <= n; ++j) sum += q(i, j) * _solution(j, k);
            _solution(i, k) = (q(i, n + k) - sum) / q(i, i);
        }
    _done = kiv::AllFinite(_solution.Items());
    if (!_done) _solution.Init(0);
}
