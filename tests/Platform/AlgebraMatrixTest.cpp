/*
 * Tests dense and packed symmetric matrices, vector operations and index sorting against small
 * results worked out by hand or identities that must hold for random input. Helpers build a matrix
 * from a list or with a chosen rank and measure how far columns are from orthonormal. Solvers
 * return zero on success, so the refusals of singular, non-finite or non-square input are checked
 * as non-zero returns, while bad indexes and sizes throw.
 */
#include "KIVError.h"
#include "KIVMathMxNFullMatrix.h"
#include "KIVMathSortedArray.h"
#include "KIVSurfAlgebraMethods.h"
#include "LinearSystems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace support;

// Fills output arrays before a call. NaN differs from all values, itself included, so an entry
// that is left unwritten or merely added to fails the comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the coefficients row by row. The list must hold size * size of them, as the copy does not
// check its length.
KIVMathNxNFullMatrix Square(int size, std::initializer_list<double> coefficients) {
    KIVMathNxNFullMatrix a(size);
    std::copy(coefficients.begin(), coefficients.end(), a.GetCoefficients());
    return a;
}

// Sums `rank` products of a random column and a random row, each drawn with its own number, 2k+1
// or 2k+2, so that the vectors differ. Rank 0 leaves the matrix as constructed.
KIVMathMxNMatrix RandomOfRank(int rows, int columns, int rank) {
    KIVMathMxNMatrix a(rows, columns);
    for (int k = 0; k < rank; ++k) {
        const auto left = RandomValues(rows, 2 * k + 1), right = RandomValues(columns, 2 * k + 2);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) a.SetCoef(i, j, a.GetCoef(i, j) + left[i] * right[j]);
    }
    return a;
}

// Returns the largest deviation of the dot products from 1 on the diagonal and 0 elsewhere. Just
// the first `columns` columns count, so a caller can leave out those that cannot be orthonormal.
double OrthonormalityError(const KIVMathMxNMatrix& a, int columns) {
    double worst = 0;
    for (int j = 0; j < columns; ++j) {
        for (int k = 0; k <= j; ++k) {
            double dot = 0;
            for (int i = 0; i < a.GetNbRows(); ++i) dot += a.GetCoef(i, j) * a.GetCoef(i, k);
            worst = Worst(worst, std::abs(dot - (j == k)));
        }
    }
    return worst;
}

TEST(DenseMatrix, MultipliesTransposesAndChecksIndexes) {
    KIVMathMxNFullMatrix a(2, 3, 1.0);
    a.SetCoef(0, 2, 5);
    a.SetCoef(1, 0, -2);
    const std::vector<double> x{1, 2, 3};
    std::vector<double> y(2, kNaN), z(3, kNaN);
    a.Multiply(x.data(), y.data());
    a.LeftMultiply(x.data(), z.data());
    // The matrix is (1, 1, 5), (-2, 1, 1), so the first entry is 1 + 2 + 15 = 18. LeftMultiply
    // reads two values of x, and its first entry is 1 - 4 = -3.
    EXPECT_EQ(y, (std::vector<double>{18, 3}));
    EXPECT_EQ(z, (std::vector<double>{-3, 3, 7}));

    // Source and target are the same object, so the shape changes from 2 x 3 to 3 x 2 in place.
    // The 5 moves to (2, 0), and column 2 no longer exists.
    a.Transpose(a);
    EXPECT_EQ(a.GetCoef(2, 0), 5);
    EXPECT_THROW(a.GetCoef(0, 2), KIVStandard_Error);
    EXPECT_THROW(KIVMathMxNMatrix(-1, 2), KIVStandard_Error);
}

TEST(DenseMatrix, SolvesAtAnyScaleAndRefusesSingularSystems) {
    for (const double scale : {1e-100, 1.0, 1e100}) {
        SCOPED_TRACE(scale);
        // The leading zero forces a row exchange, and scaling one row alone makes the sizes of the
        // pivots differ widely.
        const auto a = Square(3, {0, 2 * scale, scale, 1, 1, 0, 3, 0, 1});
        // Two right-hand sides, one after the other, with solutions (1, 2, 3) and (0, 0, 1).
        std::vector<double> x{7 * scale, 3, 6, scale, 0, 1};
        ASSERT_EQ(a.Solve(x.data(), x.data(), 2), 0);
        EXPECT_LT(Difference(x, {1, 2, 3, 0, 0, 1}), 1e-14);
        // The determinant is -2 * scale - 3 * scale, since one row carries the scale.
        EXPECT_NEAR(a.Determinant() / scale, -5, 1e-14);
    }
    std::vector<double> x{1, 2, 4};
    // The first and third rows add up to twice the second, but these decimals are rounded in
    // binary, so elimination may end on a tiny pivot instead of an exact zero.
    EXPECT_NE(Square(3, {.1, .2, .3, .4, .5, .6, .7, .8, .9}).Solve(x.data(), x.data()), 0);
    EXPECT_NE(Square(2, {1, kNaN, 0, 1}).Solve(x.data(), x.data()), 0);
    EXPECT_NE(KIVMathMxNMatrix(3, 2, 1.0).Solve(x.data(), x.data()), 0);
    // None of the three refusals may have altered the right-hand side.
    EXPECT_EQ(x, (std::vector<double>{1, 2, 4}));
}

TEST(DenseMatrix, SvdIsThinOrderedAndOrthonormalAtAnyRank) {
    const struct {
        int rows, columns, rank;
    } cases[] = {{3, 3, 3}, {3, 3, 1}, {3, 3, 0}, {500, 10, 10}, {500, 4, 3}, {2, 4, 2}};
    for (const auto [rows, columns, rank] : cases) {
        SCOPED_TRACE(testing::Message() << rows << " x " << columns << " of rank " << rank);
        const KIVMathMxNMatrix a = RandomOfRank(rows, columns, rank);
        KIVMathMxNMatrix u, v;
        std::vector<double> sigma(columns, kNaN);
        ASSERT_EQ(a.SVD(u, sigma.data(), v), 0);
        ASSERT_EQ(u.GetNbColumns(), columns);
        // Ascending when read backwards means that the singular values descend.
        EXPECT_TRUE(std::is_sorted(sigma.rbegin(), sigma.rend()));
        // With 2 rows and 4 columns, u has 4 columns of length 2, of which at most two can be
        // orthonormal.
        EXPECT_LT(OrthonormalityError(u, std::min(rows, columns)), 1e-13);
        EXPECT_LT(OrthonormalityError(v, columns), 1e-13);

        double worst = 0;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                double sum = 0;
                // Rebuilds a as u * sigma * v^T. The indexes (j, k) show that v is returned
                // untransposed.
                for (int k = 0; k < columns; ++k) sum += u.GetCoef(i, k) * sigma[k] * v.GetCoef(j, k);
                worst = Worst(worst, std::abs(sum - a.GetCoef(i, j)));
            }
        }
        EXPECT_LT(worst, 1e-12);
    }
    KIVMathMxNMatrix u, v;
    double sigma[2];
    EXPECT_NE(Square(2, {1, kNaN, 0, 1}).SVD(u, sigma, v), 0);
}

TEST(SymmetricMatrix, IsPackedByRows) {
    KIVMathNxNFullSymMatrix a(3);
    // Packed places 0 to 5 are (0,0), (1,0), (1,1), (2,0), (2,1), (2,2). The full rows are thus
    // (1, 2, 4), (2, 3, 5), (4, 5, 6), and the first product is 1 + 20 + 400 = 421.
    for (int k = 0; k < 6; ++k) a.SetCoef(k, k + 1);
    const double x[] = {1, 10, 100};
    std::vector<double> y(3, kNaN);
    a.Multiply(x, y.data());
    EXPECT_EQ(y, (std::vector<double>{421, 532, 654}));
    // Off-diagonal coefficients are stored once but count twice in the norm.
    EXPECT_DOUBLE_EQ(a.Norm(), std::sqrt(1 + 9 + 36 + 2 * (4 + 16 + 25)));
    EXPECT_THROW(a.SetCoef(6, 0.0), KIVStandard_Error);
    // 100000 * 100001 / 2 + 7 does not fit in 32 bits, so the index has to be computed in a wider
    // type.
    EXPECT_EQ(KIVMathNxNFullSymMatrix::PackedIndex(100000, 7), 5000050007);
}

TEST(SymmetricMatrix, CholeskySolvesAndLocatesABadPivot) {
    for (const int n : {1, 20, 150}) {
        SCOPED_TRACE(n);
        auto a = RandomSymmetric(n, n + 1);
        const auto expected = RandomValues(n);
        auto x = Product(a, expected);
        KIVMathNxNFullSymMatrix factor;
        ASSERT_EQ(a.Cholesky(factor, 1e-9), 0);
        ASSERT_EQ(a.SolveCholesky(x.data(), nullptr, factor), 0);
        EXPECT_LT(Difference(x, expected), 1e-13);

        const int row = n / 2;
        // The pivot of a row is its diagonal less the squares already eliminated, and equals the
        // squared diagonal of the factor. Taking that square away and adding 0.004 leaves a pivot
        // of 0.004. The factor must be read here, before the next call gets to write to it.
        a.SetCoef(row, row, a.GetCoef(row, row) - std::pow(factor.GetCoef(row, row), 2) + 0.004);
        KIVMathNxNFullSymMatrix::Pivot failure;
        // The limit applies to the pivot before its square root: 0.004 is below 0.005, whereas its
        // root, about 0.063, would pass.
        EXPECT_NE(a.Cholesky(factor, 0.005, &failure), 0);
        EXPECT_EQ(failure.row, row);
        EXPECT_NEAR(failure.value, 0.004, 1e-12);
    }
}

TEST(SymmetricMatrix, SolvesAndInvertsIndefiniteSystems) {
    const auto a = RandomSymmetric(40, 0);
    const auto expected = RandomValues(40);
    const auto b = Product(a, expected);
    auto x = b;
    ASSERT_EQ(a.Solve(x.data(), 1), 0);
    EXPECT_LT(Difference(x, expected), 1e-11);

    KIVMathMxNMatrix inverse;
    ASSERT_EQ(a.Inverse(inverse), 0);
    inverse.Multiply(b.data(), x.data());
    EXPECT_LT(Difference(x, expected), 1e-11);
    EXPECT_NE(KIVMathNxNFullSymMatrix(3, 0.1).Inverse(inverse), 0);
}

TEST(VectorOperations, MatchClosedForms) {
    using Algebra = KIVSurfAlgebraMethods;
    constexpr int n = 21; // two full groups of partial sums, and a rest
    std::vector<double> a(n), b(n, 1.0);
    std::iota(a.begin(), a.end(), 1.0);
    Algebra::AddScaledVector(a.data(), 3, b.data(), n);
    Algebra::ScaleVector(b.data(), 2, n);
    Algebra::SubstractVector(a.data(), b.data(), n); // 5 a + 2
    Algebra::AddVector(b.data(), a.data(), n);       // 6 a + 2
    double dot = 0;
    ASSERT_EQ(Algebra::VectorDotProductNormalised(a.data(), b.data(), n, dot), 0);
    // The mean of (6i + 2)(5i + 2) = 30i^2 + 22i + 4 for i from 1 to n, which is 4730 + 242 + 4 =
    // 4976 for n = 21.
    EXPECT_DOUBLE_EQ(dot, 5 * (n + 1) * (2 * n + 1) + 11 * (n + 1) + 4);
    EXPECT_NE(Algebra::VectorDotProduct(a.data(), nullptr, n, dot), 0);
}

TEST(SortedArray, KeepsTiesInOrderAndPutsNaNLast) {
    const double values[] = {2, kNaN, -1, 2, 0, kNaN};
    const KIVMathSortedArray sorted(values, 6);
    // The array holds indexes, not values: -1 is at 2, 0 at 4, the equal 2s at 0 and 3, and the
    // NaNs at 1 and 5.
    EXPECT_EQ(std::vector<int>(sorted.begin(), sorted.end()), (std::vector<int>{2, 4, 0, 3, 1, 5}));
}

} // namespace
