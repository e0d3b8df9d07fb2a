/*
 * Tests a Cholesky solver and a Gauss solver on dense systems, mostly saddle point matrices built
 * from random points. SaddlePoint assembles the matrix, a solver factorizes it on construction or
 * in PrepareSolve, and Solution then solves for one or more right-hand sides. Accuracy is judged
 * against a known solution or by multiplying the result back. Other tests expect a refusal, which
 * shows as IsDone being false or as a non-zero return of Solve.
 */
#include "CondPositiveChol.h"
#include "KIVMathGaussSolver.h"
#include "KIVMathProgressContext.h"
#include "LinearSystems.h"
#include "PointClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace support;

/// Interpolation by -r and the polynomial (1, x, y, z): a zero diagonal, and positive only where P^T w = 0.
KIVMathNxNFullSymMatrix SaddlePoint(const std::vector<KIVMathPoint>& points) {
    // Rows 0 to n-1 belong to the points and rows n to n+3 to 1, x, y and z. Just the lower
    // triangle is set, and the diagonal is never written, so the matrix must start out as zeros.
    const int n = static_cast<int>(points.size());
    KIVMathNxNFullSymMatrix a(n + 4);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) a.SetCoef(i, j, -(points[i] - points[j]).Norm());
        const double monomials[] = {1, points[i].x, points[i].y, points[i].z};
        for (int m = 0; m < 4; ++m) a.SetCoef(n + m, i, monomials[m]);
    }
    return a;
}

// Solves in place on its own copy of b. The number of right-hand sides is the length of b over the
// dimension, so 108 values for a system of 54 are two of them, one after the other.
std::vector<double> Solution(const KIVMathMatrixSolver& solver, std::vector<double> b) {
    EXPECT_EQ(solver.Solve(b.data(), b.data(), static_cast<int>(b.size()) / solver.GetDim()), 0);
    return b;
}

TEST(DenseSolvers, SolveSaddlePointSystemsWhateverTheUnitsOfTheirRows) {
    for (const int n : {4, 50, 300}) {
        for (const double unit : {1.0, 1e-9, 1e9}) { // of every third row, as with derivatives in a large or small box
            SCOPED_TRACE(testing::Message() << n << " points, unit " << unit);
            // The four polynomial rows keep the unit 1.
            const auto scale = [&](int i) { return i < n && i % 3 == 0 ? unit : 1.0; };
            auto a = SaddlePoint(RandomCube(n));
            const auto expected = RandomValues(n + 4);
            auto b = Product(a, expected);
            // With D the diagonal matrix of the scales, the system becomes (D A D) y = D b, whose
            // solution is y = x / D. The loop over j <= i touches each stored coefficient once, so
            // none is scaled twice.
            for (int i = 0; i < n + 4; ++i) {
                b[i] *= scale(i);
                for (int j = 0; j <= i; ++j) a.SetCoef(i, j, a.GetCoef(i, j) * scale(i) * scale(j));
            }
            b.insert(b.begin(), n + 4, 0.0); // a first right-hand side

            const CondPositiveChol cholesky(n, 4, a, 1e-8, 0.01, nullptr);
            const KIVMathGaussSolver gauss(Full(a), 1e-8);
            for (const auto* solver : std::initializer_list<const KIVMathMatrixSolver*>{&cholesky, &gauss}) {
                ASSERT_TRUE(solver->IsDone());
                EXPECT_FALSE(solver->IsUnderConstraint());
                auto x = Solution(*solver, b);
                // Drops the solution of the zero right-hand side. What is left was solved as the
                // second one, so an error in stepping from one to the next would show here.
                x.erase(x.begin(), x.begin() + n + 4);
                // Turns y back into x = D y, to compare in the original units.
                for (int i = 0; i < n; ++i) x[i] *= scale(i);
                EXPECT_LT(Difference(x, expected), 1e-9);
            }
        }
    }
}

TEST(DenseSolvers, RefuseSingularAndNonFiniteSystems) {
    auto points = RandomCube(100);
    // Built before the duplicate point is made, so that the NaN is the one defect of this matrix.
    auto notFinite = SaddlePoint(points);
    notFinite.SetCoef(70, 3, std::numeric_limits<double>::quiet_NaN());
    // Two equal points give two equal rows, which makes the other matrix singular.
    points[80] = points[10];
    for (const auto& a : {SaddlePoint(points), notFinite}) {
        const CondPositiveChol cholesky(100, 4, a, 1e-8, 0.01, nullptr);
        const KIVMathGaussSolver gauss(Full(a), 1e-12);
        auto x = RandomValues(104);
        EXPECT_FALSE(cholesky.IsDone());
        EXPECT_FALSE(gauss.IsDone());
        EXPECT_NE(cholesky.Solve(x.data(), x.data(), 1), 0);
        EXPECT_NE(gauss.Solve(x.data(), x.data(), 1), 0);
    }
}

TEST(DenseSolvers, OnlyGaussTakesAnIndefiniteMatrix) {
    for (const double shift : {0.0, 200.0}) {
        SCOPED_TRACE(shift);
        const auto a = RandomSymmetric(200, shift);
        const auto b = RandomValues(200);
        EXPECT_LT(Difference(Product(a, Solution(KIVMathGaussSolver(Full(a), 1e-12), b)), b), 1e-11);
        CondPositiveChol cholesky;
        // CholeskyFactor returns non-zero on success, the opposite of Solve, where zero means
        // success.
        ASSERT_EQ(cholesky.CholeskyFactor(a, 1e-15) != 0, shift > 0);
        if (shift > 0) {
            EXPECT_LT(Difference(Product(a, Solution(cholesky, b)), b), 1e-13);
        }
    }
}

TEST(CondPositiveChol, GivesFlatDataNoSlopeAcrossTheirPlane) {
    // A tilted plane away from the origin, where the smallest coefficients of all would trade constant for slope.
    const KIVMathVector u(0.6, 0, 0.8), v(0, 1, 0), normal(-0.8, 0, 0.6);
    for (const int n : {1, 2, 3, 80}) {
        SCOPED_TRACE(n);
        auto points = RandomCube(n);
        // Since u, v and normal are orthonormal, normal . p = 3 for all the points. The column of
        // ones is then a combination of those of x and z, and the polynomial part loses rank. The
        // random p.z is dropped.
        for (KIVMathPoint& p : points) p = KIVMathPoint(u * p.x + v * p.y + normal * 3.0);
        const auto a = SaddlePoint(points);
        const CondPositiveChol strict(n, 4, a, 1e-8, 0.01, nullptr);
        EXPECT_TRUE(strict.IsUnderConstraint());
        EXPECT_FALSE(strict.IsDone());

        // The same matrix passes with the tolerance 1e-15, yet is still reported as
        // under-constrained. The polynomial terms are declared before PrepareSolve, which needs to
        // know where they begin.
        CondPositiveChol solver(n + 4);
        solver.SetPolynomialTerms(4);
        ASSERT_TRUE(solver.PrepareSolve(a, 1e-15, 0.01));
        EXPECT_TRUE(solver.IsUnderConstraint());

        auto b = RandomValues(n);
        // The four added zeros are the right-hand side of P^T w = 0.
        b.resize(n + 4);
        const auto x = Solution(solver, b);
        EXPECT_LT(Difference(Product(a, x), b), 1e-11);
        // The slope along the normal must vanish. Its y term is left out because normal.y is 0.
        EXPECT_NEAR(x[n + 1] * normal.x + x[n + 3] * normal.z, 0, 1e-11);

        // Constant data must give the constant 7 and nothing else. On this plane a constant 0.7
        // with a slope 2.1 along the normal also gives 0.7 + 2.1 * 3 = 7, with smaller
        // coefficients, and would be wrong here.
        std::fill_n(b.begin(), n, 7.0);
        std::vector<double> constant(n + 4, 0.0);
        constant[n] = 7;
        EXPECT_LT(Difference(Solution(solver, b), constant), 1e-10);
    }
}

TEST(CondPositiveChol, FindsTheConstantOfEachPolynomialBlock) {
    // One value per block, at the abscissa 2, against the polynomials (1, x); the third block has a slope only.
    KIVMathNxNFullSymMatrix a(9);
    for (int block = 0; block < 3; ++block) {
        a.SetCoef(3 + 2 * block, block, block < 2 ? 1 : 0);
        a.SetCoef(4 + 2 * block, block, 2);
    }
    CondPositiveChol solver(9);
    solver.SetPolynomialTerms(6, 3);
    ASSERT_TRUE(solver.PrepareSolve(a, 1e-12, 0.01));
    // Blocks one and two could mix constant and slope, but must answer with the constants 4 and 5
    // alone. The third has no constant to use, so its slope is 6 / 2 = 3, in the last place.
    EXPECT_LT(Difference(Solution(solver, {4, 5, 6, 0, 0, 0, 0, 0, 0}), {0, 0, 0, 4, 0, 5, 0, 0, 3}), 1e-14);
}

TEST(CondPositiveChol, KeepsFullRankFarFromTheOrigin) {
    // Coordinates near 1e4 that vary by about 1 make the columns of x, y and z almost multiples of
    // the column of ones. The tolerance 1e-8 must not take this for a lost rank.
    const auto a = SaddlePoint(RandomCube(60, 1, 1e4, 1e4 + 1));
    const CondPositiveChol solver(60, 4, a, 1e-8, 0.01, nullptr);
    ASSERT_TRUE(solver.IsDone());
    auto b = RandomValues(60);
    b.resize(64);
    EXPECT_LT(Difference(Product(a, Solution(solver, b)), b), 1e-8);
}

TEST(CondPositiveChol, StopsOnRequest) {
    // The callback asks for a stop by returning true, here once progress has passed one half.
    const KIVRef<KIVMathProgressContext> progress(new KIVMathProgressContext([](double p) { return p > 0.5; }, 0, 1));
    EXPECT_FALSE(CondPositiveChol(200, 4, SaddlePoint(RandomCube(200)), 1e-8, 0.01, &*progress).IsDone());
    EXPECT_TRUE(progress->IsInterrupted());
}

TEST(GaussSolver, TakesTinyPivotsOnRequestButReportsAWrongSolution) {
    KIVMathNxNFullMatrix nearlySingular(2, 1.0);
    // Eliminating the first row leaves a second pivot of about 3e-14, which is below the tolerance
    // 1e-12 and above 1e-18.
    nearlySingular.SetCoef(1, 1, 1 + 3e-14);
    EXPECT_FALSE(KIVMathGaussSolver(nearlySingular, 1e-12).IsDone());
    EXPECT_LT(Difference(Solution(KIVMathGaussSolver(nearlySingular, 1e-18), {1, 1}), {1, 0}), 1e-12);

    constexpr int n = 30; // the Hilbert matrix, whose last pivots are only rounding
    KIVMathNxNFullMatrix hilbert(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) hilbert.SetCoef(i, j, 1.0 / (i + j + 1));
    // A zero tolerance lets the factorization finish, so it is Solve that has to notice the bad
    // result and return non-zero.
    const KIVMathGaussSolver solver(hilbert, 0);
    ASSERT_TRUE(solver.IsDone());
    auto x = RandomValues(n);
    EXPECT_NE(solver.Solve(x.data(), x.data(), 1), 0);
}

} // namespace
