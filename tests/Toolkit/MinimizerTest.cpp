/*
 * These tests drive the one-dimensional and the BFGS minimizers over a single function, a narrow
 * curved valley with a known lowest point. The line search test chains the steps as a caller
 * would: restrict the function to a line, bracket a minimum, then refine inside the bracket. The
 * budget in Valley caps the evaluations, which both limits the cost of a search and provokes
 * failures at a chosen moment.
 */
#include "KIVmath_BFGSMinimizer.h"
#include "KIVmath_BrentMinimizer.h"
#include "KIVmath_DirectionalFunction.h"
#include "KIVmath_MinimumBracket.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// A curved valley whose lowest point is (1, 1). It has no value once its budget of evaluations is spent.
struct Valley final : KIVmath_FunctionWithGradient {
    int NbVariables() const override { return 2; }
    bool Value(const KIVmath_Vector& x, double& f) override {
        f = std::pow(1 - x(1), 2) + 100 * std::pow(x(2) - x(1) * x(1), 2);
        // The value is written even when the call reports failure. A budget of 1 allows exactly
        // one evaluation: the first call leaves 0 and succeeds, the next leaves -1 and fails.
        return --budget >= 0;
    }
    bool Gradient(const KIVmath_Vector& x, KIVmath_Vector& g) override {
        // The second component comes first because the first one reuses it: -400 x(1) (x(2) -
        // x(1)^2) equals -2 x(1) g(2). Gradients cost no budget.
        g(2) = 200 * (x(2) - x(1) * x(1));
        g(1) = 2 * (x(1) - 1) - 2 * x(1) * g(2);
        return true;
    }
    bool Values(const KIVmath_Vector& x, double& f, KIVmath_Vector& g) override {
        return Value(x, f) && Gradient(x, g);
    }

    int budget = 1000000;
};

TEST(LineSearch, BracketsAndRefinesFromEitherSideAndAnyDistance) {
    // Along this line the valley is 100 (t - 1)^2; along the second it is quartic, and lowest at t = 1 too.
    for (const double slope : {0.0, -0.2})
        for (const auto& [start, trial] : {std::pair(0.0, 1e-4), {0, 0.1}, {0, 0.7}, {0, 5}, {0, -1}, {30, 31}}) {
            Valley valley;
            KIVmath_Vector origin(1, 2, 0.0), direction(1, 2, 1.0);
            // Both lines pass through (1, 1) at t = 1. With slope -0.2 the origin is (1.2, 0), and
            // one step along (-0.2, 1) leads there.
            origin(1) = 1 - slope;
            direction(1) = slope;
            KIVmath_DirectionalFunction line(valley, origin, direction);
            double a = 0, b = 0, c = 0, fa = 0, fb = 0, fc = 0, derivative = 1;
            ASSERT_TRUE(line.Value(start, fa) && line.Value(trial, fb));
            const KIVmath_MinimumBracket bracket(line, start, trial, fa, fb);
            bracket.Abscissas(a, b, c);
            bracket.FunctionValues(fa, fb, fc);
            // The product is positive only if b lies strictly between a and c, whichever of the
            // two is larger, so brackets found while walking in either direction pass.
            ASSERT_TRUE(bracket.IsDone() && (a - b) * (b - c) > 0 && fb <= fa && fb <= fc) << trial;

            valley.budget = 30; // golden sections alone need about 40
            KIVmath_BrentMinimizer brent(1e-8, fb, 100, 1e-10);
            brent.Perform(line, a, b, c);
            ASSERT_TRUE(brent.IsDone());
            // One evaluation is all that Derivative may spend here. Its result starts at 1, so a
            // call that succeeded without filling it would fail the check below.
            valley.budget = 1;
            EXPECT_TRUE(line.Derivative(brent.Location(), derivative));
            EXPECT_NEAR(derivative, 0, 1e-3) << trial;
            EXPECT_LE(brent.Minimum(), fb);
        }
}

TEST(BFGS, FollowsACurvedValleyAndSaysWhyItStops) {
    using Minimizer = KIVmath_BFGSMinimizer;
    // Each case gives the iteration limit, the budget and the expected status. With a budget of 0
    // the very first evaluation fails; with 4 the start is evaluated and the budget runs out
    // during a line search.
    const std::tuple<int, int, Minimizer::Status> cases[] = {{40, 1000000, Minimizer::kConverged},
                                                             {0, 1, Minimizer::kTooManyIterations},
                                                             {3, 1000000, Minimizer::kTooManyIterations},
                                                             {40, 0, Minimizer::kEvaluationFailed},
                                                             {40, 4, Minimizer::kLineSearchFailed}};
    for (const auto& [nbIterations, budget, status] : cases) {
        Valley valley;
        valley.budget = budget;
        Minimizer minimizer(valley, 1e-10, nbIterations, 1e-8);
        minimizer.Perform(valley, KIVmath_Vector(1, 2, -1.2));
        EXPECT_EQ(minimizer.GetStatus(), status);
        // The two sides must agree: a run that claims success has to be at (1, 1), and one that
        // stopped early must not be there by chance.
        EXPECT_EQ((minimizer.Location() - KIVmath_Vector(1, 2, 1.0)).Norm() < 1e-6, minimizer.IsDone());
    }
}

} // namespace
