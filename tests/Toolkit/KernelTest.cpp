/*
 * These tests check the vectors, matrices, linear solvers and Gauss points of the kernel against
 * results worked out by hand or by a defining property. The helpers Vector, Matrix and
 * RandomMatrix build the operands, often with unusual lower bounds, so that a mix-up of index and
 * position shows. The solver tests follow the order of use: factor or construct first, then solve,
 * then spoil the input and expect a refusal.
 */
#include "KIVmath.h"
#include "KIVmath_HouseholderSolver.h"
#include "KIVmath_LUSolver.h"
#include "KIVmath_ProfileLDLt.h"
#include "Splines.h"
#include "ToolkitTesting.h"

using namespace support;
using testing::DoubleNear;
using testing::ElementsAre;

namespace {

KIVmath_Vector Vector(int lower, const std::vector<double>& items) {
    KIVmath_Vector vector(lower, lower + static_cast<int>(items.size()) - 1);
    std::copy(items.begin(), items.end(), vector.Items().begin());
    return vector;
}

// The first row fixes the number of columns, so there must be at least one row. Rows arrive with
// lower bound 0 while the columns start at 1, which works because SetRow pairs entries by
// position.
KIVmath_Matrix Matrix(const std::vector<std::vector<double>>& rows) {
    KIVmath_Matrix matrix(1, static_cast<int>(rows.size()), 1, static_cast<int>(rows[0].size()));
    for (int i = 1; i <= matrix.UpperRow(); ++i) matrix.SetRow(i, Vector(0, rows[i - 1]));
    return matrix;
}

KIVmath_Matrix RandomMatrix(Random& random, int lowerRow, int nbRows, int lowerCol, int nbCols) {
    KIVmath_Matrix matrix(lowerRow, lowerRow + nbRows - 1, lowerCol, lowerCol + nbCols - 1);
    for (int i = lowerRow; i <= matrix.UpperRow(); ++i) matrix.SetRow(i, Vector(1, RandomValues(random, nbCols)));
    return matrix;
}

TEST(KernelVector, PairsByPositionExceptInTheScaledCopy) {
    KIVmath_Vector a = Vector(1, {1, 2, 2});
    const KIVmath_Vector b = Vector(5, {10, 20, 30});
    EXPECT_THAT(Listed(a + b), ElementsAre(11, 22, 32));
    EXPECT_THAT(Listed(-(a - b) * 2), ElementsAre(18, 36, 56));
    EXPECT_EQ(a * b, 110);
    EXPECT_EQ(a.Norm(), 3);
    EXPECT_EQ(KIVmath_Vector(1, 0) * b, 0);

    // Multiply pairs by index, unlike the operators above: a has bounds 1 to 3, so it takes 2, 3
    // and 4 from the source and skips the 1 at index 0. Pairing by position would give 2, 4, 6.
    a.Multiply(2, Vector(0, {1, 2, 3, 4}));
    EXPECT_THAT(Listed(a), ElementsAre(4, 6, 8));
    // Assignment copies the values but keeps the bounds of a, so 10 is found at index 1 and not at
    // 5.
    a = b;
    EXPECT_EQ(a(1), 10);
}

TEST(KernelVector, RaisesInsteadOfLeavingItsStorage) {
    KIVmath_Vector vector(1, 3, 0.0);
    KIVmath_Matrix matrix(1, 2, 0, 2, 0.0);
    EXPECT_THAT([&] { vector(0); }, Raises(" "));
    EXPECT_THAT([&] { matrix(1, 3); }, Raises(" "));
    EXPECT_THAT([&] { vector = KIVmath_Vector(1, 4, 0.0); }, Raises(" "));
    EXPECT_THAT([&] { matrix = KIVmath_Matrix(1, 3, 1, 3, 0.0); }, Raises(" "));
    EXPECT_THAT([&] { (void)(matrix * KIVmath_Vector(1, 2, 0.0)); }, Raises(" "));

    KIVmath_IntegerVector source(1, 2, 5), target(1, 2, 0);
    target = source;
    source(1) = 6;
    EXPECT_THAT(Listed(target), ElementsAre(5, 5));
}

TEST(KernelMatrix, MovesRowsColumnsAndBlocks) {
    KIVmath_Matrix matrix(1, 2, 0, 2, 0.0);
    matrix.Set(1, 2, 1, 2, Matrix({{1, 2}, {3, 4}}));
    matrix.SetCol(0, Vector(7, {5, 6}));
    matrix.SwapRow(1, 2);
    // Before the swap the rows are (5, 1, 2) and (6, 3, 4). The product below is then 6 + 30 + 400
    // = 436 and 5 + 10 + 200 = 215.
    EXPECT_THAT(Listed(matrix.Row(1)), ElementsAre(6, 3, 4));
    EXPECT_THAT(Listed(matrix.Transposed().Col(2)), ElementsAre(5, 1, 2));
    EXPECT_EQ(matrix.Transposed().LowerRow(), 0);
    EXPECT_THAT(Listed(matrix * Vector(3, {1, 10, 100})), ElementsAre(436, 215));
}

TEST(KernelMatrix, InvertsWithAnyBounds) {
    Random random;
    KIVmath_Matrix a = RandomMatrix(random, -3, 9, 5, 9);
    for (int k = 0; k < 9; ++k) a(-3 + k, 5 + (k + 4) % 9) += 6; // well conditioned, but needs pivoting
    const KIVmath_Matrix product = a * a.Inverse();
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_NEAR(product(i - 3, j + 5), i == j, 1e-12);

    // Refused in turn are a matrix that is not square, a singular one, one whose determinant is
    // only -2e-20, and one holding NaN. The first entry must survive the failed inversion.
    for (KIVmath_Matrix refused : {Matrix({{1, 2, 3}, {4, 5, 6}}), Matrix({{1, 2}, {2, 4}}),
                                   Matrix({{1, 2}, {1e-20, 0}}), Matrix({{1, NAN}, {0, 1}})}) {
        EXPECT_THAT([&] { refused.Invert(); }, Raises(""));
        EXPECT_EQ(refused(1, 1), 1);
    }
}

TEST(LUSolver, PivotsOnScaledRowsAndRefusesMisuse) {
    KIVmath_IntegerVector index(1, 2);
    // Pivots are compared after division by the largest entry of their row. In the first matrix
    // 10/1000 loses to 1/2, though 10 is the larger number; in the second 2/2 ties with 1/1, and
    // the later row wins.
    for (KIVmath_Matrix second : {Matrix({{10, 1000}, {1, 2}}), Matrix({{2, 1}, {1, -1}})}) {
        ASSERT_EQ(KIVmath_LUDecompose(second, index, 1e-20), 0);
        EXPECT_EQ(index(1), 2);
    }

    const KIVmath_LUSolver solver(Matrix({{0, 2}, {4, 0}}));
    KIVmath_Vector x(5, 6), tooLong(1, 3, 0.0);
    solver.Solve(Vector(0, {2, 8}), x);
    EXPECT_THAT(Listed(x), ElementsAre(2, 1));
    EXPECT_THAT([&] { solver.Solve(tooLong); }, Raises(""));
    EXPECT_THAT([&] { KIVmath_LUSolver(Matrix({{0, 0}, {4, 0}})).Solve(x); }, Raises(" "));
    EXPECT_THAT([] { KIVmath_LUSolver(Matrix({{1, 2}})); }, Raises(" "));
}

TEST(ProfileLDLt, SolvesAnUnevenProfileAndReportsASingularOne) {
    const int heights[] = {1, 2, 1, 4, 2, 5};
    Random random;
    KIVmath_Matrix full(1, 6, 1, 6, 0.0);
    KIVmath_Vector profile(1, 15);
    KIVmath_IntegerVector diag(1, 6);
    // Each column is stored from its topmost kept row down to the diagonal, and diag records where
    // it ends: 1, 3, 4, 8, 10, 15. The loop's last clause stores the position for the column just
    // filled and only then advances col.
    for (int col = 1, position = 0; col <= 6; diag(col++) = position)
        for (int row = col - heights[col - 1] + 1; row <= col; ++row)
            profile(++position) = full(row, col) = full(col, row) = random.Uniform(-1, 1) + (row == col ? 5 : 0);
    const KIVmath_Vector x = Vector(1, RandomValues(random, 6));
    KIVmath_Vector b = full * x;
    ASSERT_EQ(KIVmath_ProfileLDLtFactor(profile, diag, 1e-20), 0);
    ASSERT_EQ(KIVmath_ProfileLDLtSolve(profile, b, diag, 1e-20), 0);
    EXPECT_LT((b - x).Norm(), 1e-14);

    // Position 15 is the last diagonal entry, which the solver divides by; position 1 is the first
    // pivot of a new factorization.
    profile(15) = 0;
    EXPECT_EQ(KIVmath_ProfileLDLtSolve(profile, b, diag, 1e-20), 1);
    profile(1) = 0;
    EXPECT_EQ(KIVmath_ProfileLDLtFactor(profile, diag, 1e-20), 1);
}

TEST(HouseholderSolver, LeavesAResidualOrthogonalToTheColumns) {
    Random random;
    const KIVmath_Matrix a = RandomMatrix(random, 4, 12, 1, 5), b = RandomMatrix(random, 4, 12, 1, 2);
    const KIVmath_HouseholderSolver solver(a, b);
    ASSERT_TRUE(solver.IsDone());
    // At a least squares solution the residual is orthogonal to the columns of a, so this product
    // vanishes although the twelve equations in five unknowns are not met exactly.
    for (int k = 1; k <= 2; ++k) EXPECT_LT((a.Transposed() * (a * solver.Solution().Col(k) - b.Col(k))).Norm(), 1e-13);

    // A column that is merely small is not dependent: 2e-16 / 1e-16 must still give 2. The zero
    // column below is.
    const KIVmath_HouseholderSolver tiny(Matrix({{1, 0}, {0, 1e-16}}), Matrix({{1}, {2e-16}}));
    EXPECT_THAT(Listed(tiny.Solution().Col(1)), ElementsAre(DoubleNear(1, 1e-15), DoubleNear(2, 1e-15)));
    EXPECT_FALSE(KIVmath_HouseholderSolver(Matrix({{0, 1}, {0, 2}}), Matrix({{1}, {2}})).IsDone());
    EXPECT_THAT([&] { KIVmath_HouseholderSolver(Matrix({{1, 2}}), Matrix({{1}})); }, Raises(" "));
}

TEST(GaussPoints, AreTheLegendreRootsPositiveFirst) {
    for (int n = 1; n <= 61; ++n) {
        SCOPED_TRACE(n);
        KIVmath_Vector points(1, n);
        KIVmath::GaussPoints(n, points);
        const int half = (n + 1) / 2;
        for (int i = 1; i <= half; ++i) {
            const double x = points(i), value = std::legendre(n, x);
            // The tested expression is the Newton step P(x) / P'(x), with the derivative written
            // through the polynomials of degree n and n - 1. It estimates the distance from x to
            // the root.
            EXPECT_LT(std::abs(value * (x * x - 1) / (n * (x * value - std::legendre(n - 1, x)))), 1e-14);
            EXPECT_TRUE(x >= 0 && (i == 1 || x < points(i - 1) - 1e-3));
            // For n = 5, half is 3: points 4 and 5 mirror points 1 and 2, while the root at zero,
            // point 3, has no partner.
            EXPECT_TRUE(half + i > n || points(half + i) == -x);
        }
    }
}

} // namespace
