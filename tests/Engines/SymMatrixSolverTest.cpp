/*
 * Solves symmetric systems with known answers along both routes of one solver and pins the return
 * codes. A solver is created on a matrix and a fill ratio, factorises by itself when asked to
 * solve, and can be given another matrix through SetMatrix.
 */
#include "KIVSurfSymMatrixSolver.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Solver = std::unique_ptr<KIVSurfSymMatrixSolver>;

KIVMathNxNFullSymMatrix Tridiagonal(int n, double diagonal, double beside) {
    KIVMathNxNFullSymMatrix matrix(n);
    for (int i = 0; i < n; ++i) matrix.SetCoef(i, i, diagonal);
    for (int i = 1; i < n; ++i) matrix.SetCoef(i, i - 1, beside);
    return matrix;
}

TEST(SymMatrixSolver, SolvesOnBothPathsAndTakesAnotherMatrix) {
    const KIVMathNxNFullSymMatrix laplacian = Tridiagonal(200, 2, -1), four = Tridiagonal(1, 4, 0);
    // About 2 percent of the lower triangle is filled (399 of 20100), so ratio 0 takes the dense
    // path and 0.5 the other.
    for (const double ratio : {0.0, 0.5}) {
        const Solver solver(KIVCreateSurfSymMatrixSolver(&laplacian, ratio));
        for (const double b : {1, 3}) {
            std::vector<double> x(200, b);
            ASSERT_EQ(solver->Solve(x.data()), 0);
            // A constant load b gives x_i = b i (201 - i) / 2, from 100 b at the ends to 5050 b in
            // the middle, hence the relative comparison.
            for (int i = 1; i <= 200; ++i) EXPECT_NEAR(x[i - 1] / (b * i * (201 - i) / 2), 1, 1e-9);
        }
        std::vector<double> notFinite(200, NAN);
        EXPECT_EQ(solver->Solve(notFinite.data()), 2);

        double x = 8;
        solver->SetMatrix(&four);
        EXPECT_EQ(solver->Solve(&x), 0);
        EXPECT_EQ(x, 2);
    }
}

TEST(SymMatrixSolver, OnlyTheDensePathRefusesASmallPivot) {
    const KIVMathNxNFullSymMatrix tiny = Tridiagonal(3, 1e-10, 0); // half filled
    support::TraceCapture traces;
    EXPECT_EQ(Solver(KIVCreateSurfSymMatrixSolver(&tiny, 0.5))->Factorize(), 0);
    // Three of the six lower coefficients are filled, and 0.5 exceeds 0.49 but not 0.5.
    EXPECT_EQ(Solver(KIVCreateSurfSymMatrixSolver(&tiny, 0.49))->Factorize(), 2);
    EXPECT_EQ(traces.Text(), "Non positive matrix : 1e-10 detected at line 0\n");
}

TEST(SymMatrixSolver, AFailureForgetsTheMatrix) {
    EXPECT_EQ(KIVCreateSurfSymMatrixSolver(nullptr, 0), nullptr);
    // The matrix of ones is singular: its second pivot is 1 - 1 = 0.
    for (const KIVMathNxNFullSymMatrix& matrix : {Tridiagonal(2, 1, 1), Tridiagonal(2, 0, 0), Tridiagonal(0, 0, 0)})
        for (const double ratio : {0, 1}) {
            const Solver solver(KIVCreateSurfSymMatrixSolver(&matrix, ratio));
            double x[] = {1, 2};
            EXPECT_EQ(solver->Factorize(), matrix.GetSize() ? 2 : 666);
            EXPECT_EQ(solver->Solve(x), 666);
            solver->SetMatrix(&matrix);
            EXPECT_EQ(solver->Solve(x), 1);
        }
}

} // namespace
