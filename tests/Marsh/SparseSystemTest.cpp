/*
 * Checks the sparse path from matrix profile to solution: rows are built and frozen, values are
 * filled in from a dense matrix or from kernel centres, and a Cholesky factor solves with them.
 * The matrix holds only the lower triangle, diagonal included, so expected columns never exceed
 * their row. Band supplies matrices of known fill, and ColumnsOf reads a frozen row back in the
 * order the matrix walks it.
 */
#include "KIVCondSparsePositiveChol.h"
#include "KIVMarshSparseMatrix.h"
#include "KIVMathMarshCSTConditioner.h"
#include "KIVNuvSkyLine.h"
#include "KIVNuvSparse.h"
#include "MarshProblems.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// The matrix itself holds the cursor that BeginLine sets and NextColumn advances, so two walks
// over one matrix cannot be interleaved. A negative column ends the walk, at once for an empty
// row.
std::vector<int> ColumnsOf(KIVMarshSparseMatrix& matrix, int row) {
    std::vector<int> columns;
    for (int column = matrix.BeginLine(row); column >= 0; column = matrix.NextColumn()) columns.push_back(column);
    return columns;
}

/// Positive definite, with `width` entries left of the diagonal.
KIVMathNxNFullSymMatrix Band(int size, int width) {
    // A row has at most 2 * width neighbours of -1 against a diagonal of 2 * width + 1, so the
    // diagonal strictly dominates.
    KIVMathNxNFullSymMatrix matrix(size);
    for (int i = 0; i < size; ++i)
        for (int j = std::max(i - width, 0); j <= i; ++j) matrix.SetCoef(i, j, i == j ? 2 * width + 1 : -1);
    return matrix;
}

TEST(MarshSparseMatrix, BuildsRowsInAnyOrderAndToleratesAnEmptyOne) {
    support::TraceCapture trace;
    KIVMarshSparseMatrix matrix(4);
    EXPECT_EQ(matrix.InitLine(4), 10);
    EXPECT_EQ(matrix.FreezeProfil(), 1);
    const auto add = [&](int row, std::initializer_list<int> columns) {
        ASSERT_EQ(matrix.InitLine(row), 0);
        for (const int column : columns) ASSERT_EQ(matrix.SetActiveColumn(column), 0);
        ASSERT_EQ(matrix.StoreLine(row), 0);
    };
    // Column 3 is given twice and counts once. Storing row 3 again below adds column 0 to it
    // instead of replacing it.
    add(3, {3, 1, 3});
    // Column 2 lies right of the diagonal and is dropped. That leaves 1 + 0 + 1 + 3 = 5 active
    // entries of the 4 * 5 / 2 = 10 in the triangle.
    add(0, {0, 2});
    add(2, {2});
    add(3, {0});
    EXPECT_EQ(matrix.FreezeProfil(), 0);
    EXPECT_TRUE(trace.Contains("FreezeProfil Pb a la ligne 1\n FreezeProfil() : Nombre de coeff actif = 5 / 10\n"));
    EXPECT_TRUE(trace.Contains("  Invalid FreezeProfil "));
    EXPECT_THAT(ColumnsOf(matrix, 0), ElementsAre(0));
    EXPECT_THAT(ColumnsOf(matrix, 1), ElementsAre());
    EXPECT_THAT(ColumnsOf(matrix, 3), ElementsAre(0, 1, 3));
    // A frozen profile takes no more rows, hence the new matrix assigned below.
    EXPECT_EQ(matrix.InitLine(0), 666);

    matrix = KIVMarshSparseMatrix(500);
    add(400, {400, 499, 2, 200});
    matrix.FreezeProfil();
    EXPECT_THAT(ColumnsOf(matrix, 400), ElementsAre(2, 200, 400));
}

TEST(MarshSparseMatrix, MultipliesAndMeasuresWhatItTookFromADenseMatrix) {
    KIVMarshSparseMatrix matrix(3);
    EXPECT_EQ(matrix.FillFrom(Band(4, 1)), 10);
    ASSERT_EQ(matrix.FillFrom(Band(3, 1)), 0);
    EXPECT_EQ(matrix.GetNbCoef(), 5);
    const double x[] = {1, 10, 100};
    double y[3];
    ASSERT_EQ(matrix.Multiply(x, y), 0);
    // Row 1 gives -1 + 30 - 100 = -71, which needs the entry right of the diagonal to be taken
    // from its mirror in row 2.
    EXPECT_THAT(y, ElementsAre(-7, -71, 290));
    EXPECT_DOUBLE_EQ(matrix.GetNorm(), std::sqrt(2 * 29 - (9 + 1 + 1)));
    matrix.SetDiagonalSwitch(false);
    EXPECT_DOUBLE_EQ(matrix.GetNorm(), std::sqrt(2 * 29));
}

TEST(MarshSparseCholesky, ChoosesItsSolverBySizeLevelAndFill) {
    enum Route { kSkyLine, kSparse, kDense };
    const struct {
        int size, width;
        short kernelLevel;
        // Size 61 takes the skyline even at level 5. At size 62 and level 2 the fill decides:
        // width 3 fills 242 of 1953 entries, about 12%, and width 48 fills 1862, about 95%, so
        // neither sparse solver is used.
        Route route;
    } cases[] = {{61, 3, 5, kSkyLine}, {62, 3, 2, kSparse}, {62, 3, 1, kSkyLine}, {62, 48, 2, kDense}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        const KIVMathNxNFullSymMatrix matrix = Band(c.size, c.width);
        KIVCondSparsePositiveChol factor(c.size, 0, &matrix, c.kernelLevel, 1e-15, 0.01);
        ASSERT_TRUE(factor.IsDone());
        EXPECT_EQ(dynamic_cast<const KIVNuvSkyLine*>(factor.GetSparseSolver()) != nullptr, c.route == kSkyLine);
        EXPECT_EQ(dynamic_cast<const KIVNuvSparse*>(factor.GetSparseSolver()) != nullptr, c.route == kSparse);

        std::vector<double> expected(2 * c.size), b(2 * c.size), x(2 * c.size);
        std::iota(expected.begin(), expected.end(), 1.0);
        // The two right-hand sides lie one after the other, c.size apart; the values 1 to 2 *
        // c.size all differ, so a mixed-up column would show.
        for (const int first : {0, c.size}) matrix.Multiply(&expected[first], &b[first]);
        ASSERT_EQ(factor.Solve(b.data(), x.data(), 2), 0);
        EXPECT_THAT(x, testing::Pointwise(testing::DoubleNear(1e-10), expected));
        EXPECT_EQ(factor.Solve(b.data(), x.data(), 0), 1);
        // Init drops the factor, so even a valid request fails afterwards.
        factor.Init();
        EXPECT_EQ(factor.Solve(b.data(), x.data(), 1), 1);
    }
    const KIVMathNxNFullSymMatrix single = Band(1, 0), singular(70);
    EXPECT_FALSE(KIVCondSparsePositiveChol(1, 0, &single, 2, 1e-15, 0.01).IsDone());
    EXPECT_FALSE(KIVCondSparsePositiveChol(70, 0, &singular, 2, 1e-15, 0.01).IsDone());
}

TEST(MarshConditioner, CouplesCentresStrictlyWithinTheSupport) {
    // With a support of 0.5, points 0 and 1 are exactly 0.5 apart and stay uncoupled. Point 3 is
    // about 0.354 from both and couples with them, but is about 0.559 from point 2.
    const std::vector<KIVMathPoint> points = {{0, 0, 0}, {0.5, 0, 0}, {-0.25, 0, 0}, {0.25, 0.25, 0}};
    KIVMathMarshLoads loads;
    loads.pinpoints = {support::Pinpoints(points, support::Ripples)};
    KIVMathMarshFunctionImp::Setup setup;
    setup.kernel = CreateKIVMathMarshWedlandFunction(3, 0.5, 1);
    KIVMathMarshCSTConditioner conditioner(new KIVMathMarshFunctionImp(setup), 1, 0, loads, nullptr, true);
    // A factor of 1 leaves distances as given, so they compare directly with the support. The
    // scale and the points must be in place before the matrix is filled.
    ASSERT_EQ(conditioner.FreezeScale({}, 1), 0);
    ASSERT_EQ(conditioner.FillPointsAndDer(), 0);

    KIVMarshSparseMatrix matrix(4), tooLarge(45001);
    ASSERT_EQ(conditioner.FillSparseMatrix(matrix, nullptr), 0);
    EXPECT_THAT(ColumnsOf(matrix, 1), ElementsAre(1));
    EXPECT_THAT(ColumnsOf(matrix, 2), ElementsAre(0, 2));
    EXPECT_THAT(ColumnsOf(matrix, 3), ElementsAre(0, 1, 3));
    EXPECT_DOUBLE_EQ(matrix.GetValues()[matrix.GetLineStart(2)], 3.0 / 16); // (1 - t)^4 (4 t + 1) at t = 1/2
    EXPECT_EQ(conditioner.FillSparseMatrix3(tooLarge), 666);
}

} // namespace
