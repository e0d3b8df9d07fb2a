/*
 * Factors a symmetric matrix in place as LDLt and solves with the factors. Each column of the
 * upper triangle is stored from its first kept row down to the diagonal, one column after another,
 * and diag holds the positions of the diagonals. Solve expects a profile that Factor has already
 * processed.
 */
#include "KIVmath_ProfileLDLt.h"

#include "KIVmath_Kernels.h"

namespace {

// With diag = 1, 3, 4, column 2 has height 2 and starts at row 1, while column 3 starts at row 3.
int FirstRow(const KIVmath_IntegerVector& diag, int col) {
    const int height = diag(col) - (col > 1 ? diag(col - 1) : 0);
    return col - height + 1;
}

// Valid only from FirstRow down to the diagonal; a smaller row would land in an earlier column.
int Position(const KIVmath_IntegerVector& diag, int row, int col) {
    return diag(col) - (col - row);
}

} // namespace

int KIVmath_ProfileLDLtFactor(KIVmath_Vector& profile, const KIVmath_IntegerVector& diag, double minPivot) {
    const auto term = [&](int row, int col) -> double& { return profile(Position(diag, row, col)); };
    for (int col = 1; col <= diag.Length(); ++col) {
        const int top = FirstRow(diag, col);
        for (int row = top + 1; row < col; ++row) {
            double sum = 0;
            // Rows above either column's start are zero and are not stored, so the sum begins at
            // the lower start.
            for (int k = std::max(top, FirstRow(diag, row)); k < row; ++k) sum += term(k, row) * term(k, col);
            term(row, col) -= sum;
        }
        // The entries were left unscaled for the sums above. Now each is divided by its pivot, and
        // the diagonal loses the scaled times the unscaled value.
        for (int row = top; row < col; ++row) {
            if (!kiv::IsUsablePivot(term(row, row), minPivot)) return 1;
            const double unscaled = term(row, col);
            term(row, col) = unscaled / term(row, row);
            term(col, col) -= term(row, col) * unscaled;
        }
    }
    return 0;
}

int KIVmath_ProfileLDLtSolve(const KIVmath_Vector& profile, KIVmath_Vector& b, const KIVmath_IntegerVector& diag,
                             double minPivot) {
    const int n = diag.Length();
    const auto term = [&](int row, int col) { return profile(Position(diag, row, col)); };
    for (int col = 1; col <= n; ++col) {
        double sum = 0;
        for (int row = FirstRow(diag, col); row < col; ++row) sum += term(row, col) * b(row);
        b(col) -= sum;
    }
    for (int col = 1; col <= n; ++col) {
        if (!kiv::IsUsablePivot(term(col, col), minPivot)) return 1;
        b(col) /= term(col, col);
    }
    for (int col = n; col >= 2; --col)
        for (int row = FirstRow(diag, col); row < col; ++row) b(row) -= term(row, col) * b(col);
    // The test of n comes first so that b(1) is not touched when there are no unknowns.
    return n < 1 || kiv::AllFinite(&b(1), n) ? 0 : 1;
}
