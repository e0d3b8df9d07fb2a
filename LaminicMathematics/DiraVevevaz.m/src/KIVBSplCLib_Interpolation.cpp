/*
 * Finds the poles of a curve that meets given values or derivatives by solving a banded linear
 * system. Interpolate drives it: CollocationMatrix fills one row per condition from
 * BasisFunctions, FactorBanded reduces the matrix in place, and SolveBanded replaces the
 * right-hand sides by the poles. The order is fixed, since each step consumes what the one before
 * left in the matrix. Failures come back as codes or row numbers, not exceptions.
 */
#include "KIVBSplCLib.h"

#include "KIVmath_Kernels.h"

#include <limits>

namespace {

// The smallest positive normal double: an absolute bound that does not follow the size of the
// matrix entries.
constexpr double kMinBandedPivot = std::numeric_limits<double>::min();

/// One step of the Cox-de Boor recurrence: from the `order` functions that are not zero on a span to the order + 1 of
/// the next order. `knots` points at the start of the span.
void RaiseValues(const double* knots, int order, double u, std::span<double> values) {
    // Holds the part of each function that belongs to its right neighbour, which allows updating
    // in place. On a span from 0 to 1 at u = 0.25, the single value 1 becomes 0.75 and 0.25.
    double carried = 0;
    for (int j = 0; j < order; ++j) {
        // Reaches order - 1 knots before the span and order after its start, so each interval
        // contains the span and has length if the span does.
        const double start = knots[j + 1 - order], end = knots[j + 1];
        const double share = values[j] / (end - start);
        values[j] = carried + (end - u) * share;
        carried = (u - start) * share;
    }
    values[order] = carried;
}

/// The same step for derivatives: derivative k + 1 of the next order from derivative k.
void RaiseDerivatives(const double* knots, int order, std::span<const double> source, std::span<double> target) {
    double carried = 0;
    for (int j = 0; j < order; ++j) {
        // For order 1 on a span of length 0.5, the value 1 gives the derivatives -2 and 2.
        const double share = order * source[j] / (knots[j + 1] - knots[j + 1 - order]);
        target[j] = carried - share;
        carried = share;
    }
    target[order] = carried;
}

/// The first row whose pivot cannot be divided by, or 0.
int FirstBadPivot(const KIVmath_Matrix& matrix, int diagonal) {
    for (int row = 1; row <= matrix.UpperRow(); ++row)
        if (!kiv::IsUsablePivot(matrix(row, diagonal), kMinBandedPivot)) return row;
    return 0;
}

/// The first row that is not finite, or 0.
int FirstBadRow(const double* rows, int nbRows, int dimension) {
    for (int row = 0; row < nbRows; ++row)
        if (!kiv::AllFinite(kiv::Block(rows, row, dimension))) return row + 1;
    return 0;
}

} // namespace

int KIVBSplCLib::BasisFunctions(int, int derivativeOrder, int order, const Reals& flatKnots, double u,
                                int& firstNonZero, KIVmath_Matrix& basis) {
    // Higher derivatives of polynomials of degree order - 1 vanish, so they get no rows.
    const int nbDerivatives = std::min(derivativeOrder, order - 1);
    if (basis.LowerRow() != 1 || basis.UpperRow() <= nbDerivatives) return 1;
    if (basis.LowerCol() != 1 || basis.UpperCol() < order || flatKnots.Length() < 2 * order) return 1;

    int span = 0;
    FindSpanInFlatKnots(order - 1, flatKnots, u, false, flatKnots.Lower() + order - 1, flatKnots.Upper() - order + 1,
                        span, u);
    // For order 3 on 0, 0, 0, 1, 1, 1 the span is 3 and the first function 1.
    firstNonZero = span - flatKnots.Lower() - order + 2;

    const double* knots = &flatKnots(span);
    basis(1, 1) = 1;
    // For order 3 with two derivatives, the first round puts a first derivative in row 2; the
    // second round moves it on to row 3 before refilling row 2. Descending k keeps each source row
    // unspoilt.
    for (int current = 1; current < order; ++current) {
        // Derivative k of the final order descends from the values of order - k.
        for (int k = nbDerivatives - (order - 1 - current); k >= 1; --k)
            RaiseDerivatives(knots, current, basis.RowItems(k), basis.RowItems(k + 1));
        // Must come last, because the derivative step for k = 1 reads the values of the current
        // order from this row.
        RaiseValues(knots, current, u, basis.RowItems(1));
    }
    return 0;
}

int KIVBSplCLib::CollocationMatrix(const Reals& parameters, const Integers& contactOrders, const Reals& flatKnots,
                                   int degree, KIVmath_Matrix& matrix, int& upperBandWidth, int& lowerBandWidth) {
    upperBandWidth = lowerBandWidth = degree;
    if (matrix.LowerRow() != parameters.Lower() || matrix.UpperRow() != parameters.Upper()) return 1;
    if (matrix.LowerCol() != 1 || matrix.UpperCol() != 2 * degree + 1) return 1;

    KIVmath_Matrix basis(1, kMaxInterpolationDegree + 1, 1, kMaxInterpolationDegree + 1);
    matrix.Init(0);
    for (int i = parameters.Lower(); i <= parameters.Upper(); ++i) {
        const int contact = contactOrders(i);
        int firstNonZero = 0;
        if (BasisFunctions(1, contact, degree + 1, flatKnots, parameters(i), firstNonZero, basis) != 0) return 2;
        // Puts the unknown numbered i in the middle column: with degree 2, row 3 and functions 2
        // to 4, the entries start at column 2.
        const int firstColumn = lowerBandWidth + 1 + firstNonZero - i;
        if (firstColumn < 1 || firstColumn + degree > matrix.UpperCol()) return 2;
        // A contact order above the degree leaves the row zero.
        if (contact <= degree) std::copy_n(&basis(contact + 1, 1), degree + 1, &matrix(i, firstColumn));
    }
    return 0;
}

int KIVBSplCLib::FactorBanded(KIVmath_Matrix& matrix, int upperBandWidth, int lowerBandWidth, int& pivotProblem) {
    pivotProblem = 0;
    for (int row = 2; row <= matrix.UpperRow(); ++row)
        for (int col = std::max(1, lowerBandWidth - row + 2); col <= lowerBandWidth; ++col) {
            // The row whose diagonal unknown stands in this column: with a lower width of 2,
            // column 1 of row 3 belongs to row 1. Rows above are already final.
            const int pivotRow = row - lowerBandWidth + col - 1;
            const double pivot = matrix(pivotRow, lowerBandWidth + 1);
            if (!kiv::IsUsablePivot(pivot, kMinBandedPivot)) {
                pivotProblem = pivotRow;
                return 1;
            }
            matrix(row, col) *= -1 / pivot;
            // Band storage shifts each row by one column against the next, so the entries right of
            // col line up with those right of the pivot.
            kiv::AddScaled(matrix.RowItems(row).subspan(col, upperBandWidth), matrix(row, col),
                           matrix.RowItems(pivotRow).subspan(lowerBandWidth + 1));
        }
    return 0;
}

int KIVBSplCLib::SolveBanded(const KIVmath_Matrix& matrix, int upperBandWidth, int lowerBandWidth, int arrayDimension,
                             double* array) {
    const int n = matrix.UpperRow(), diagonal = lowerBandWidth + 1;
    if (matrix.LowerCol() != 1 || matrix.UpperCol() != diagonal + upperBandWidth) return 1;
    const auto row = [&](int index) { return kiv::Block(array, index - 1, arrayDimension); };

    // The stored multipliers are already negated, so rows are added. For rows (2, 1) and (4, 5)
    // with right sides 4 and 14, the multiplier is -2 and the second side becomes 6.
    for (int i = 2; i <= n; ++i)
        for (int j = std::max(1, i - lowerBandWidth); j < i; ++j)
            kiv::AddScaled(row(i), matrix(i, diagonal + j - i), row(j));
    // Works upward from the last unknown: in the same example 6 / 3 = 2, then (4 - 2) / 2 = 1. The
    // diagonal is not tested here, so the caller must have done so.
    for (int i = n; i >= 1; --i) {
        for (int j = std::min(n, i + upperBandWidth); j > i; --j)
            kiv::AddScaled(row(i), -matrix(i, diagonal + j - i), row(j));
        kiv::Scale(row(i), 1 / matrix(i, diagonal));
    }
    return 0;
}

void KIVBSplCLib::Interpolate(int degree, const Reals& flatKnots, const Reals& parameters,
                              const Integers& contactOrders, int arrayDimension, double* poles, int& inversionProblem) {
    const int nbPoles = parameters.Length();
    // Stands for the early returns below until FactorBanded overwrites it.
    inversionProblem = 1;
    if (degree < 0 || degree > kMaxInterpolationDegree || nbPoles != flatKnots.Length() - degree - 1) return;

    KIVmath_Matrix matrix(1, nbPoles, 1, 2 * degree + 1);
    int upperBandWidth = 0, lowerBandWidth = 0;
    if (CollocationMatrix(parameters, contactOrders, flatKnots, degree, matrix, upperBandWidth, lowerBandWidth) != 0)
        return;
    if (FactorBanded(matrix, upperBandWidth, lowerBandWidth, inversionProblem) != 0) return;
    // Covers the last pivot too, which SolveBanded divides by.
    inversionProblem = FirstBadPivot(matrix, lowerBandWidth + 1);
    if (inversionProblem != 0) return;

    // The first write to poles: earlier failures leave them as they were, but a row found not
    // finite below is reported after they are replaced.
    SolveBanded(matrix, upperBandWidth, lowerBandWidth, arrayDimension, poles);
    inversionProblem = FirstBadRow(poles, nbPoles, arrayDimension);
}
