/*
 * Tests the general interpolation engine on curves with two components, stored interleaved as 2 *
 * j + component. ComputeNewPoints turns the sample values and the basis into values at the subset
 * points, Run alternates this with a client that refines the subset, and a backup can undo a
 * change. Results are held against normal equations, against the sign of the slope or against
 * error bounds worked out by hand. Failures come back as codes, 666 among them, and the memory
 * tests check that such a failure changes nothing the client can see.
 */
#include "AllocationLimit.h"
#include "HatCurve.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <climits>
#include <new>
#include <string_view>
#include <tuple>

using namespace support;
using testing::ElementsAre;

namespace {

/// The values at the subset points of one component, from the normal equations; the ends are imposed.
std::vector<double> LeastSquares(const HatCurve& curve, int component) {
    const int m = curve.GetSubSetSize();
    KIVMathMxNMatrix normal(m, m);
    std::vector<double> x(m);
    // Rows are built for the inner points only, but their columns include the ends, so the imposed
    // end values act on the inner ones through the matrix.
    for (int a = 1; a < m - 1; ++a) {
        for (int i = 0; i < curve.GetNumberOfPoints(); ++i) {
            x[a] += curve._basis.GetCoef(i, a) * curve._values[2 * i + component];
            for (int b = 0; b < m; ++b)
                normal.SetCoef(a, b, normal.GetCoef(a, b) + curve._basis.GetCoef(i, a) * curve._basis.GetCoef(i, b));
        }
    }
    // The end rows are still empty here, so a 1 on the diagonal turns each into the plain equation
    // x = sample value.
    for (const int end : {0, m - 1}) {
        normal.SetCoef(end, end, 1);
        x[end] = curve._values[2 * curve.Sample()[end] + component];
    }
    EXPECT_EQ(normal.Solve(x.data(), x.data()), 0);
    return x;
}

TEST(InterpND, ComputesTheLeastSquaresValues) {
    HatCurve curve(101, 6);
    ASSERT_EQ(curve.ComputeNewPoints(), 0);
    for (const int component : {0, 1}) {
        const std::vector<double> exact = LeastSquares(curve, component);
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(curve._computedValues[2 * j + component], exact[j], 1e-12);
    }
}

TEST(InterpND, MinimisesHigherNormsWithFixedOrFreeEnds) {
    for (const int exponent : {4, 7})
        for (const short fixedEnds : {0, 1}) {
            HatCurve curve(101, 6);
            for (double& value : curve._values) value *= 100;
            curve._fixedEnds = fixedEnds;
            curve.SetNorm(exponent);
            ASSERT_EQ(curve.ComputeNewPoints(), 0);
            // An odd exponent is lowered to the even one below it: 7 gives 6.
            EXPECT_EQ(curve.GetNorm(), exponent / 2 * 2);
            // The first sample value is 0. Fixed ends reproduce it exactly, while free ends let
            // the fit move away from it.
            EXPECT_EQ(curve._computedValues[0] == 0, fixedEnds);

            // The slope changes sign around each value that is free.
            for (int j = fixedEnds; j < 6 - fixedEnds; ++j)
                for (const double offset : {-0.01, 0.01}) {
                    // A fresh copy for each offset keeps the two shifts from adding up. A slope
                    // below zero on the left and above zero on the right encloses a minimum.
                    HatCurve moved = curve;
                    moved._computedValues[2 * j] += offset;
                    EXPECT_GT(moved.Slope(j, 0) * offset, 0);
                }
        }
}

// With every other sample in the subset the first step overshoots, and no length of the line search is short enough.
TEST(InterpND, ABlindStepNeverLeavesValuesWorseThanTheTargets) {
    for (const int exponent : {2, 4, 8}) {
        HatCurve curve(101, 51);
        curve.SetNorm(exponent);
        TraceCapture traces;
        ASSERT_EQ(curve.ComputeNewPoints(), 0);
        // This trace proves that the line search did give up. The values are then judged by the
        // chord bound, with spans of 0.02: 25 * 0.0004 / 8 = 0.00125.
        EXPECT_TRUE(traces.Contains("On ne peut pas faire mieux !!!!"));
        // A chord of length h leaves sin 5t by at most 25 h^2 / 8.
        for (int i = 0; i < 101; ++i) EXPECT_LE(std::abs(curve.Residual(i, 0)), 25 * 0.02 * 0.02 / 8);
    }
}

/// Its third subset point weighs on no sample, so the Hessian is singular.
struct LooseCurve : HatCurve {
    using HatCurve::HatCurve;
    void ComputeSampleValues(int component) override {
        // The base class has to fill the basis first, or it would overwrite the zeros put into
        // column 2.
        HatCurve::ComputeSampleValues(component);
        for (int i = 0; i < _nbSamples; ++i) _basis.SetCoef(i, 2, 0);
    }
};

TEST(InterpND, ShiftsASingularHessian) {
    LooseCurve curve(101, 6);
    TraceCapture traces;
    ASSERT_EQ(curve.ComputeNewPoints(), 0);
    EXPECT_TRUE(traces.Contains("Non positive matrix : 0 detected at line 1"));
    // No sample pulls on the loose point, so it keeps its target, the value of sample 40. The
    // other free points must still reach their minimum.
    EXPECT_EQ(curve._computedValues[4], curve._values[80]);
    for (const int j : {1, 3, 4}) EXPECT_NEAR(curve.Slope(j, 0), 0, 1e-4);
}

TEST(InterpND, RunRefinesUntilTheClientIsContent) {
    HatCurve curve(257, 0);
    int lastPhase = 0;
    curve.refine = [&](int phase) {
        EXPECT_EQ(phase, ++lastPhase);
        double percent = 0;
        curve.Test(percent);
        return percent == 100 ? 0 : 1 + curve.HalveSpans();
    };
    EXPECT_EQ(curve.Run(), 0);
    EXPECT_EQ(curve.GetSubSetSize(), 65); // the best broken line errs by 25 h^2 / 12: 2e-3 for 32 spans, 5e-4 for 64
}

TEST(InterpND, RunTranslatesTheAnswersAndRefusesBadData) {
    for (const auto& [answer, code] : {std::pair(0, 0), {-2, -2}, {-3, -3}, {-4, -1}, {-5, -5}, {404, -1}})
        for (const int nbSamples : {1, 2, 9}) {
            HatCurve curve(nbSamples, 0);
            int nbCalls = 0;
            // The answer is captured by an initialiser because a structured binding could not be
            // captured by name before C++20.
            curve.refine = [&nbCalls, answer = answer](int) { return ++nbCalls, answer; };
            EXPECT_EQ(curve.Run(), code);
            // An answer of -2 earns one more call before Run gives up with the same code; the
            // other answers end it at once.
            EXPECT_EQ(nbCalls, answer == -2 ? 2 : 1);
        }

    EXPECT_EQ(HatCurve(0, 0).Run(), 666);
    HatCurve overCounted(10, 0), outOfMemory(9, 0);
    overCounted._nbSamples = 2'000'000'000;
    // The exception must not leave Run, which turns it into 666.
    outOfMemory.refine = [](int) -> int { throw std::bad_alloc(); };
    for (HatCurve* curve : {&overCounted, &outOfMemory}) EXPECT_EQ(curve->Run(), 666);
    EXPECT_EQ(overCounted._statuses.size(), 10u);
    HatCurve tooShort(9, 3), notFinite(9, 3), noNorm(9, 3);
    tooShort._values.pop_back();
    notFinite._values[5] = NAN;
    notFinite.SetNorm(4);
    // Rounded down to an even number, 1 would leave 0, so no norm remains to minimise.
    noNorm.SetNorm(1);
    for (HatCurve* curve : {&tooShort, &notFinite, &noNorm}) EXPECT_EQ(curve->ComputeNewPoints(), 666);
    EXPECT_EQ(notFinite.GetNorm(), 4);
}

/// Halves its spans until every sample is within tolerance.
struct HalvingCurve : HatCurve {
    using HatCurve::HatCurve;
    int TestAndRefine(int, double*, unsigned char, short) override {
        double percent = 0;
        Test(percent);
        return percent == 100 ? kDone : kNextPhase + HalveSpans(); // an insertion that fails gives an unknown answer
    }
};

/// What the engine keeps, its backup included, as far as a client sees it.
auto Kept(HatCurve curve) {
    // Copied out before the restore below overwrites these members. The curve itself is a copy, so
    // the caller's engine keeps its backup.
    const auto kept =
        std::tuple(curve._statuses, curve._subSet, curve._computedValues, curve._fixedEnds, curve.GetNorm());
    const int restored = curve.RestoreNewPoints(0);
    return std::tuple_cat(kept, std::tuple(restored, curve._statuses, curve._subSet, curve._computedValues));
}

TEST(InterpND, RunningOutOfMemoryLeavesWhatTheEngineKeepsAsItWas) {
    HalvingCurve curve(50, 6);
    ASSERT_EQ(curve.ComputeNewPoints(), 0);
    ASSERT_EQ(curve.BackUpNewPoints(), 0);
    // Changing a value and two statuses after the backup makes the live state differ from the
    // saved one, and gives the calls below something to alter.
    curve._computedValues[3] += 0.5;
    curve._statuses[5] = KIVInterpND::Pnt_Candidate_Insert;
    curve._statuses[15] = KIVInterpND::Pnt_To_Be_Keep_And_Modified;

    using Call = std::function<int(HalvingCurve&)>;
    const std::pair<std::string_view, Call> calls[] = {
        {"Run", [](HalvingCurve& c) { return c.Run(); }},
        {"ComputeNewPoints", [](HalvingCurve& c) { return c.ComputeNewPoints(); }},
        {"InsertPointsInSubSet", [](HalvingCurve& c) { return c.InsertPointsInSubSet(3); }},
        {"BackUpNewPoints", [](HalvingCurve& c) { return c.BackUpNewPoints(); }},
        {"RestoreNewPoints", [](HalvingCurve& c) { return c.RestoreNewPoints(0); }},
        {"AllocComputedPoints", [](HalvingCurve& c) { return c.AllocComputedPoints(9); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        HalvingCurve expected = curve;
        ASSERT_EQ(call(expected), 0);
        // If a call changed nothing, an untouched engine and a finished call would look alike and
        // the checks below would prove nothing.
        ASSERT_NE(Kept(expected), Kept(curve));
        // The allocation of each number in turn fails, until the call needs no more.
        for (std::size_t count = 0;; ++count) {
            SCOPED_TRACE(count);
            HalvingCurve scarce = curve;
            int code = 0;
            const std::size_t before = AllocationLimit::Count();
            {
                // The failure is confined to the call itself, so copying the curve and comparing
                // states outside this block can allocate freely.
                const FailingAllocation failing(count);
                code = call(scarce);
            }
            // A call that needs three allocations fails in turns 0, 1 and 2. In turn 3 it makes no
            // more than count allocations, so it must succeed, and the loop ends.
            if (AllocationLimit::Count() - before <= count) { // none failed
                EXPECT_EQ(code, 0);
                EXPECT_EQ(Kept(scarce), Kept(expected));
                break;
            }
            ASSERT_EQ(code, 666);
            ASSERT_EQ(Kept(scarce), Kept(curve));
            // The same engine must be able to do the job after the failure, not just look
            // unchanged.
            ASSERT_EQ(call(scarce), 0);
            ASSERT_EQ(Kept(scarce), Kept(expected));
        }
    }

    HalvingCurve huge = curve;
    {
        const AllocationLimit scarce(std::size_t{1} << 30);
        // Two components for INT_MAX points exceed the range of int as well as the limit of 1 GiB.
        EXPECT_EQ(huge.AllocComputedPoints(INT_MAX), 666);
    }
    EXPECT_EQ(Kept(huge), Kept(curve));
}

TEST(InterpND, InsertsByStatusWhileThereIsRoom) {
    HatCurve curve(9, 2);
    curve._statuses = {14, 2, -1, 4, -2, -10, 10, 2, 1};
    ASSERT_EQ(curve.InsertPointsInSubSet(3), 0);
    // Samples 1, 3 and 4 take the three places beside 0 and 6, so sample 7 keeps its 2.
    EXPECT_THAT(curve._subSet, ElementsAre(0, 1, 3, 4, 6));
    EXPECT_THAT(curve._statuses, ElementsAre(10, 1, -1, 1, -2, -10, 10, 2, 1));
}

TEST(InterpND, PerturbationPullsModifiedPointsInAndABackUpUndoesIt) {
    HatCurve curve(101, 6);
    ASSERT_EQ(curve.ComputeNewPoints(), 0);
    curve._statuses[20] = 4;
    curve._statuses[60] = 14;
    const HatCurve before = curve;
    ASSERT_EQ(curve.BackUpNewPoints(), 0);

    ASSERT_EQ(curve.Perturbation(0.03), 0); // sin 5t is bent at t = 0.2 and nearly straight at 0.6
    // Pulling sample 20 in would cost too much under this bound, so it stays marked; sample 60 is
    // accepted and its 14 turns into 10.
    EXPECT_EQ(curve._statuses[20], 4);
    EXPECT_EQ(curve._statuses[60], 10);
    EXPECT_NEAR(curve.EvalError(60), 0.98e-3, 1e-9);
    ASSERT_EQ(curve.Perturbation(1e21), 0);
    EXPECT_EQ(curve._statuses[20], 1);
    EXPECT_NEAR(curve.EvalError(20), 0.98e-3, 1e-9);
    // The price of the nearly unbounded pull: sample 40 is now off by more than the 0.03 of the
    // first call.
    EXPECT_GT(curve.EvalError(40), 0.03);

    ASSERT_EQ(curve.RestoreNewPoints(0), 0);
    EXPECT_EQ(curve._computedValues, before._computedValues);
    EXPECT_EQ(curve._statuses, before._statuses);
    // A backup serves one restore. Once an insertion has followed, the refusal is 33 instead.
    EXPECT_EQ(curve.RestoreNewPoints(0), 666);
    curve._statuses[1] = 2;
    curve.InsertPointsInSubSet(1);
    EXPECT_EQ(curve.RestoreNewPoints(0), 33);
}

} // namespace
