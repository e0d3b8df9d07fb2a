/*
 * Fits scalar fields, sampled on spheres, cubes and small hand-made sets, by a multi-resolution
 * approximation, and compares the fitted function with the field behind the data. The value at a
 * point is held as the x distance from that point to its target. Settings go in before Run,
 * GetResult has a function once Run has returned 0, and a fitter can run again after its settings
 * change. Accuracy alone cannot tell which solver ran or how many points a level took, so many
 * tests also read the trace text captured during Run.
 */
#include "KIVApproxMarshMultiResImp.h"
#include "KIVMarshAutoSmooth.h"
#include "KIVMathMarshSolverPriv.h"
#include "KIVTabIndex.h"
#include "MultiResolutionProblems.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using Structural = KIVMathStructuralConstraint;

// Both fragments must match the solver's own wording. The tests also check that a fragment is
// absent, and such a check would hold for no reason if the wording changed.
constexpr const char* kByMultipole = "++++ Solved in ";
constexpr const char* kByPartition = " PUM Solver with ";

/// The number after each occurrence of the label.
std::vector<double> Traced(TraceCapture& traces, const std::string& label) {
    // The local string keeps the characters in place while strtod reads from c_str(). A label with
    // no number after it yields 0.
    const std::string text = traces.Text();
    std::vector<double> numbers;
    for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
        numbers.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
    return numbers;
}

// One entry for each level that was traced, in the order they ran, so size() is the number of
// levels and [0] the first of them.
std::vector<double> LevelSizes(TraceCapture& traces) {
    return Traced(traces, " Number of selected Points ");
}

/// On 20,000 points of the sphere and 2,000 others.
double SphereError(const KIVMathMarshFunction* function) {
    // The first set comes from the same call as the data of the 20,000-point tests and so measures
    // the residual; the second shows how the fit behaves between the data.
    return Worst(MaxError(function, FibonacciSphere(20000), AlongX(Ripple)),
                 MaxError(function, FibonacciSphere(2000), AlongX(Ripple)));
}

TEST(MultiResolution, FitsASphereThroughTheMultipoleSolver) {
    constexpr double kResolution = 1e-6;
    const Points points = FibonacciSphere(20000);
    Points targets = points;
    // The field goes in as a shift along x: a point at x = 0.5 whose value is 0.1 gets a target at
    // x = 0.6, with y and z unchanged.
    for (KIVMathPoint& target : targets) target.x += Ripple(target);
    std::unique_ptr<KIVApproxMarshMultiRes> fit(KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(kResolution));
    // The fitter takes over both arrays, so it gets heap copies that are not deleted here.
    ASSERT_EQ(fit->SetData(NewCopy(points), NewCopy(targets), 20000, 0.2, kResolution, nullptr, 0, 0), 0);
    fit->SetTolAbsolute(1e-3);
    EXPECT_EQ(fit->GetResult(), nullptr);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    // Holding a reference lets the function outlive the fitter, which is destroyed before the
    // first evaluation. A result that still leaned on the fitter's data would fail here.
    const KIVRef<KIVMathMarshFunction> result = fit->GetResult();
    fit.reset();
    EXPECT_LT(SphereError(result.Get()), 3e-3);
    // An ASSERT, because the next line reads element 1.
    ASSERT_EQ(LevelSizes(traces).size(), 2u);
    // The second level must exceed 1500 points, the largest count that ChoosesTheSolverBySize
    // still expects to be solved directly; otherwise the multipole trace below could not appear.
    EXPECT_GT(LevelSizes(traces)[1], 1500);
    EXPECT_TRUE(traces.Contains(kByMultipole));
}

TEST(MultiResolution, FitsASphereThroughTheSparseSolver) {
    const auto fit = Approximation(FibonacciSphere(20000), Ripple, 0.2, 1e-4);
    // With order 3 even the large second level must do without the multipole solver, and the bound
    // is 2e-4 where the multipole test allows 3e-3.
    fit->SetOrderForSolve(3);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_LT(SphereError(fit->GetResult()), 2e-4);
    EXPECT_EQ(LevelSizes(traces).size(), 2u);
    EXPECT_FALSE(traces.Contains(kByMultipole));
}

TEST(MultiResolution, FitsASphereByPartitionOfUnity) {
    const auto fit = Approximation(FibonacciSphere(20000), Ripple, 0.2, 1e-3);
    ASSERT_EQ(fit->UsePUM(true), 0);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_LT(SphereError(fit->GetResult()), 3e-3);
    // Two matches are expected, each followed by 400. The parentheses matter: with braces the
    // vector would hold 2 and 400.
    EXPECT_EQ(Traced(traces, kByPartition), std::vector<double>(2, 400));
}

TEST(MultiResolution, ChoosesTheSolverBySize) {
    // The counts sit on either side of each switch. Without partition, 1500 points are solved
    // directly and 1501 by multipole; with it allowed, 2000 still go to multipole and 2001 are
    // partitioned.
    const struct {
        int count;
        bool usePUM;
        bool multipole;
        bool partition;
    } cases[] = {
        {1500, false, false, false}, {1501, false, true, false}, {2000, true, true, false}, {2001, true, false, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.count);
        const Points points = FibonacciSphere(each.count);
        // The radius is so small that the first level takes every point. That leaves one level of
        // exactly each.count points, so the count and the flag alone decide the solver.
        const auto fit = Approximation(points, Ripple, 1e-3, 1e-3);
        fit->UsePUM(each.usePUM);
        TraceCapture traces;
        ASSERT_EQ(fit->Run(), 0);
        EXPECT_EQ(LevelSizes(traces), std::vector<double>{double(each.count)});
        EXPECT_EQ(traces.Contains(kByMultipole), each.multipole);
        EXPECT_EQ(traces.Contains(kByPartition), each.partition);
        EXPECT_LT(MaxError(fit->GetResult(), points, AlongX(Ripple)), 1.4e-3);
    }
}

TEST(MultiResolution, RetriesAFailedMultipoleLevelDirectly) {
    const Points points = FibonacciSphere(1501);
    const auto fit = Approximation(points, Ripple, 1e-3, 1e-3);
    // Refuses the first evaluation, and so the first solve of each run.
    struct Balky : KIVMathMarshFunction {
        // The copy takes the current code along, so a clone made before the first evaluation
        // refuses once as well.
        int Clone(KIVMathMarshFunction*& copy, unsigned char) const override { return copy = new Balky(*this), 0; }
        int Evaluate(const KIVMathVector&, KIVMathVector& value) const override {
            value = {};
            // Returns 100 on the first call and leaves 0 behind for the later ones. Evaluate is
            // const, hence the mutable member. The value is zero, so this jump adds nothing to the
            // fit.
            return std::exchange(code, 0);
        }
        int EvaluateDerivative(const KIVMathVector&, int, int, int, KIVMathVector&) const override { return 33; }
        mutable int code = 100;
    };
    fit->SetJump(new Balky);
    // Without permission to retry, the jump's own code comes back from Run unchanged and no result
    // is left.
    EXPECT_EQ(fit->Run(), 100);
    EXPECT_EQ(fit->GetResult(), nullptr);

    // A new object starts again with code 100, whatever has become of the first one.
    fit->SetJump(new Balky);
    fit->SetRetryIsAllowed(1);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_TRUE(traces.Contains("Solve New try (withMatrix!)"));
    // 1501 points would normally go to the multipole solver. Its closing trace must be missing,
    // since that attempt broke off and the matrix solve replaced it.
    EXPECT_FALSE(traces.Contains(kByMultipole));
    EXPECT_LT(MaxError(fit->GetResult(), points, AlongX(Ripple)), 1e-3);
}

TEST(MultiResolution, ASecondRunAndACopyGiveTheSameValues) {
    const Points points = FibonacciSphere(3000);
    auto fit = Approximation(points, Ripple, 0.4, 5e-3);
    ASSERT_EQ(fit->Run(), 0);
    // This reference keeps the first function alive when the next Run replaces the fitter's
    // result.
    const KIVRef<KIVMathMarshFunction> first = fit->GetResult();
    ASSERT_EQ(fit->Run(), 0);
    // The difference must be exactly 0, so a run may leave nothing behind that changes the next
    // one, not even in the last digit.
    EXPECT_EQ(MaxError(fit->GetResult(), points, first.Get()), 0);

    // The original is destroyed before the copy runs, so the copy needs point and target arrays of
    // its own. Shared ones would be read after their release and then released twice.
    KIVApproxMarshMultiResImp copy = static_cast<KIVApproxMarshMultiResImp&>(*fit);
    fit.reset();
    ASSERT_EQ(copy.Run(), 0);
    EXPECT_EQ(MaxError(copy.GetResult(), points, first.Get()), 0);
}

TEST(MultiResolution, StopsOnTheResidualItselfInAnyUnit) {
    for (const double unit : {1e-9, 1.0, 1e4, 1e9}) {
        SCOPED_TRACE(unit);
        Points points = FibonacciSphere(3000);
        for (KIVMathPoint& p : points) p = KIVMathPoint(unit * p.AsVector());
        // Positions are scaled back before Ripple and its value is scaled up after, so the problem
        // keeps its shape in each unit. With unit 1e4 the radius is 4000, the tolerance 50 and the
        // bound 70.
        const auto field = [=](const KIVMathPoint& p) { return unit * Ripple(KIVMathPoint(p.AsVector() / unit)); };
        const auto fit = Approximation(points, field, 0.4 * unit, 5e-3 * unit);
        TraceCapture traces;
        ASSERT_EQ(fit->Run(), 0);
        // A stopping rule with a fixed length hidden in it would give another number of levels at
        // 1e-9 or 1e9.
        EXPECT_EQ(LevelSizes(traces).size(), 2u);
        EXPECT_LT(MaxError(fit->GetResult(), points, AlongX(field)), 7e-3 * unit);
    }
}

TEST(MultiResolution, FindsAndThenFitsTheWorstPoint) {
    const Points points = FibonacciSphere(600);
    // The value is 0.5 at one data point and 0 at the other 599. Points are compared exactly,
    // which works because the field is asked at the very same coordinates.
    const auto spiked = [&](const KIVMathPoint& p) { return p == points[444] ? 0.5 : 0.0; };
    const auto fit = Approximation(points, spiked, 0.25, 1e-2, {}, 1);
    // One level smooths over the spike, so point 444 keeps the largest residual. The second run,
    // on the same data, may add a level and must then reach 0.5 there.
    fit->SetMaxLevel(1);
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_EQ(fit->GetIndexOfResiduMax(), 444);
    fit->SetMaxLevel(2);
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_NEAR(ValueAt(fit->GetResult(), points[444]).x, 0.5, 1e-2);
}

TEST(MultiResolution, AveragesAFirstLevelPointWithTwoNeighboursOrMore) {
    // With radius 1, the origin has two neighbours, at 0.3 along x and along y, while the points
    // at 9 have one each, 0.3 and 0.7 away.
    const Points points = {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}, {0.3, 0, 0}, {0, 0.3, 0}, {9.3, 0, 0}, {0, 9.7, 0}};
    const auto field = [](const KIVMathPoint& p) { return p.x * p.x + p.y; };
    const auto fit = Approximation(points, field, 1, 1e-9, {}, 1);
    fit->SetMaxLevel(1);
    ASSERT_EQ(fit->Run(), 0);
    // The three positions average to (0.1, 0.1, 0) and their values 0, 0.09 and 0.3 to 0.13. The
    // field itself is 0.11 at that place, so the check tells an averaged value from a sampled one.
    EXPECT_NEAR(ValueAt(fit->GetResult(), {0.1, 0.1, 0}).x, (0.09 + 0.3) / 3, 1e-9);
    // Elements 1 and 2 have a single neighbour and must keep their own values, 81 and 9.
    EXPECT_LT(MaxError(fit->GetResult(), std::span(points).subspan(1, 2), AlongX(field)), 1e-9);
}

TEST(MultiResolution, KeepsTheFirstLevelWithinItsBudget) {
    const ScopedEnvironment budget("KIVImplicit_ScaleMaxDim", "0.1"); // 285 points
    const Points points = FibonacciSphere(3000);
    // A radius of 1e-4 would select all 3000 points, so it is the budget that has to thin them
    // out.
    const auto fit = Approximation(points, Ripple, 1e-4, 1e-2);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_LE(LevelSizes(traces).at(0), 285);
    // The lower bound makes sure that the budget is nearly used up and the level not thinned far
    // beyond need.
    EXPECT_GT(LevelSizes(traces).at(0), 200);

    // 400 points are more than the 285 of the budget, yet each must be met to 1e-6: the limit may
    // not cost accuracy at these points.
    const Points mandatory = FibonacciSphere(400);
    const auto crowded = Approximation(mandatory, Ripple, 1e-4, 1e-6, {}, 999);
    ASSERT_EQ(crowded->Run(), 0);
    EXPECT_LT(MaxError(crowded->GetResult(), mandatory, AlongX(Ripple)), 1e-6);
}

TEST(MultiResolution, SmoothingTakesOutNoise) {
    const Points points = FibonacciSphere(20000);
    Random random;
    // Each call draws new noise, so asking twice at one point gives two values. The errors below
    // are therefore taken against the clean Ripple.
    const auto noisy = [&](const KIVMathPoint& p) { return Ripple(p) + random.Uniform(-0.01, 0.01); };
    const auto fit = Approximation(points, noisy, 0.2, 1e-3);
    fit->SetMaxLevel(2);
    fit->SetOrderForSolve(3);
    fit->SetRadiusSmoothing(0.1);
    // Two noise values lie at most 0.02 apart, from -0.01 to 0.01.
    fit->SetAuthorisedValueDeviationForSmoothing(0.02);
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_LT(SphereError(fit->GetResult()), 5e-3);

    fit->SetRadiusSmoothing(0); // no smoothing, and nothing left of the last
    ASSERT_EQ(fit->Run(), 0);
    // Without smoothing the fit follows the noise, so its error comes close to the full amplitude
    // of 0.01. This also shows that the bound of 5e-3 above is earned by the smoothing.
    EXPECT_GT(SphereError(fit->GetResult()), 9e-3);
}

TEST(MultiResolution, SmootherWeighsAndClamps) {
    // From the first point, the second is on the plateau, the third half-way down the slope and the fourth beyond it.
    const Points points = {{0, 0, 0}, {0, 0.2, 0}, {0, 0, 0.6435}, {0, -0.995, 0}, {5, 5, 5}};
    const Points targets = {{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0.6435}, {100, -0.995, 0}, {12, 5, 5}};
    // The first point averages 0, 1 and 2 with weights 1, 1 and 0.5625, which gives 2.125 /
    // 2.5625, about 0.83. The 100 has weight 0 and would show at once if it leaked in. The array
    // serves the second run as the values to be averaged.
    const double mean = (1 + 2 * 0.5625) / (2 + 0.5625), in[] = {3, 3, 3, 3, 5};
    double out[5];
    ASSERT_EQ(KIVMarshAutoSmooth(points.data(), targets.data(), 5, 10).Run(out, 1, nullptr), 0);
    EXPECT_NEAR(out[0], mean, 1e-12);
    // The last point has no neighbours, so it gets its own target x back exactly.
    EXPECT_EQ(out[4], 12);
    // The averages are now 3, 3 and 5, each held within 1.5 of the target x. Target 0 cuts 3 down
    // to 1.5, target 2 allows up to 3.5 and leaves 3, and target 12 lifts 5 to 10.5.
    ASSERT_EQ(KIVMarshAutoSmooth(points.data(), targets.data(), 5, 1.5).Run(out, 1, in), 0);
    EXPECT_NEAR(out[0], 1.5, 1e-12);
    EXPECT_NEAR(out[2], 3, 1e-12);
    EXPECT_NEAR(out[4], 10.5, 1e-12);
}

TEST(MultiResolution, MeetsStructuralConstraints) {
    const KIVMathVector up(0, 0, 1);
    const KIVMathPoint inside(0.1, 0, 0), outside(0, 0, 2);
    const std::vector<Structural> constraints = {{inside, up, 0.05, Structural::Gradient, 0, nullptr},
                                                 {outside, up, 0.05, Structural::StucturalContact, 0.3, nullptr}};
    const auto expectMet = [&](const KIVMathMarshFunction* f) {
        const KIVMathVector along = 0.05 * up, across(0.05, 0, 0);
        // A rise of 0.1 over a distance of 0.1 is a slope of 1 along the direction.
        EXPECT_NEAR((ValueAt(f, inside + along) - ValueAt(f, inside - along)).x, 0.1, 1e-3);
        EXPECT_NEAR((ValueAt(f, outside + across) - ValueAt(f, outside - across)).x, 0, 1e-3);
        // The contact fixes the value as well as the slope: 0.3 at the point plus 0.05 for the
        // step along the normal.
        EXPECT_NEAR(ValueAt(f, outside + along).x, 0.35, 1e-3);
    };
    for (const bool usePUM : {false, true}) {
        SCOPED_TRACE(usePUM);
        const auto fit = Approximation(FibonacciSphere(20000), Ripple, 0.2, 1e-3, constraints);
        fit->UsePUM(usePUM);
        ASSERT_EQ(fit->Run(), 0);
        EXPECT_LT(SphereError(fit->GetResult()), 3e-3);
        expectMet(fit->GetResult());
    }
    // No data points at all: the constraints alone must be enough for a fit.
    const auto alone = Approximation({}, Ripple, 0.2, 1e-3, constraints);
    ASSERT_EQ(alone->Run(), 0);
    expectMet(alone->GetResult());
}

TEST(MultiResolution, AddsTheJumpOnceAndFitsWhatItLeaves) {
    struct Step : KIVMathMarshFunction {
        int Clone(KIVMathMarshFunction*& copy, unsigned char) const override { return copy = new Step, 0; }
        int Evaluate(const KIVMathVector& p, KIVMathVector& value) const override {
            value = {p.y > 0 ? 1.0 : 0.0, 0, 0};
            return 0;
        }
        int EvaluateDerivative(const KIVMathVector&, int, int, int, KIVMathVector&) const override { return 33; }
    };
    const Points points = FibonacciSphere(3000);
    // Less the jump, this field is the smooth Ripple. Leaving the jump out, or adding it twice,
    // would cause an error near 1 wherever y > 0.
    const auto field = [](const KIVMathPoint& p) { return Ripple(p) + (p.y > 0); };
    const auto fit = Approximation(points, field, 0.11, 1e-5); // too close for averaging, which would blur the step
    fit->SetOrderForSolve(3);
    fit->SetMaxLevel(2);
    fit->SetJump(new Step);
    // A null jump must leave the one just set in place; the accuracy below depends on it.
    fit->SetJump(nullptr);
    TraceCapture traces;
    ASSERT_EQ(fit->Run(), 0);
    EXPECT_EQ(LevelSizes(traces).size(), 2u);
    EXPECT_LT(MaxError(fit->GetResult(), FibonacciSphere(777), AlongX(field)), 1e-4);
}

TEST(MultiResolution, HandsItsSettingsToTheFirstSolve) {
    const Points points = RandomCube(60), probes = RandomCube(30, 2);
    const KIVRef<KIVMathMarshExternFunction> kernel = CreateKIVMathMarshWedlandFunction(3, 1, 1);
    // Sets up a fitter and a direct solver for the same 60 points and compares them at other
    // points, where a lost setting shows although both meet the data. A failing ASSERT leaves only
    // this lambda, so the next comparison still runs.
    const auto expectSame = [&](const auto& setUp, const auto& solve) {
        const auto fit = Approximation(points, Ripple, 1e-4, 1e-12);
        const auto direct = DirectSolver(Pinpoints(points, AlongX(Ripple)));
        setUp(*fit);
        ASSERT_EQ(fit->Run(), 0);
        ASSERT_EQ(solve(static_cast<KIVMathMarshSolverPriv&>(*direct)), 0);
        EXPECT_LT(MaxError(fit->GetResult(), probes, direct->GetResult()), 1e-10);
    };
    expectSame([](auto& fit) { fit.SetCCFactor(0.3), fit.FreezeScale({}, 5); },
               [](auto& solver) { return solver.SetMultiQuadC(0.3), solver.FreezeScale({}, 5), solver.SolveTI(2, 0); });
    // The kernel scale of 2 and the anisotropy scale of 4 must reach the solver as 2 / 4 = 0.5.
    expectSame([&](auto& fit) { fit.SetExternalKernel(kernel.Get(), 2), fit.SetAnisotropyScale(4); },
               [&](auto& solver) { return solver.SolveTI(kernel.Get(), 0.5, 0); });
    // The x axis is weighted differently on purpose; with an identity matrix a metric that got
    // lost would go unnoticed.
    const KIVRef metric = new KIVMathMarshMetric(KIVMath3x3Matrix::FromRows({9, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    expectSame([&](auto& fit) { fit.SetMetric(metric.Get()); },
               [&](auto& solver) { return solver.SetMetric(metric.Get()), solver.SolveTI(2, 0); });
}

std::vector<int> reports;
// Counts from 1. The list is never empty when Report compares, so 0 means that the run is not
// stopped.
std::size_t stopAtReport = 0;

// A plain function cannot capture anything, so its state lives at namespace scope and runUntil
// resets it before each run.
unsigned char Report(int reached, int total) {
    EXPECT_EQ(total, 100);
    reports.push_back(reached);
    return reports.size() == stopAtReport;
}

TEST(MultiResolution, ReportsProgressAndStopsWhenAsked) {
    const auto fit = Approximation(FibonacciSphere(1600), Ripple, 0.16, 1e-4); // direct, then all points by multipole
    fit->SetMaxLevel(2);
    // The range 0.2 to 0.8 must come out as reports from 20 to 80 out of 100.
    fit->SetProgressBarFunction(Report, 0.2, 0.8);
    const auto runUntil = [&](std::size_t report) {
        reports.clear();
        stopAtReport = report;
        return fit->Run();
    };
    EXPECT_EQ(runUntil(1), 110);
    EXPECT_EQ(fit->GetResult(), nullptr);

    TraceCapture traces;
    ASSERT_EQ(runUntil(0), 0);
    EXPECT_TRUE(traces.Contains(kByMultipole));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.front(), 20);
    EXPECT_EQ(reports.back(), 80);
    const std::size_t count = reports.size();
    // Stops at the second report, half-way and at the very last, where the work is all but done
    // and the answer must still be 110.
    for (const std::size_t report : {std::size_t{2}, count / 2, count}) {
        EXPECT_EQ(runUntil(report), 110) << report;
        // No report may follow the one that asked to stop.
        EXPECT_EQ(reports.size(), report);
    }
}

TEST(MultiResolution, RefusesUnusableData) {
    const Points points = FibonacciSphere(200);
    const double nan = std::nan("");
    EXPECT_EQ(KIVApproxMarshMultiResImp(1e-3).Run(), 666);
    for (const double radius : {0.0, nan, HUGE_VAL}) EXPECT_EQ(Approximation(points, Ripple, radius, 1e-3)->Run(), 666);
    // A single undefined target among 200 is enough for a refusal.
    const auto holed = [&](const KIVMathPoint& p) { return p == points[50] ? nan : 0.0; };
    EXPECT_EQ(Approximation(points, holed, 0.3, 1e-3)->Run(), 666);

    KIVApproxMarshMultiResImp fit(1e-3);
    // Refused at once, with neither targets nor constraints. The array belongs to the vector, so a
    // refusing SetData must not take it over.
    EXPECT_EQ(fit.SetData(points.data(), nullptr, 200, 1, 0, nullptr, 0, 0), 666);
    // With a constraint present, missing targets pass here and are refused only by Run.
    EXPECT_EQ(fit.SetData(NewCopy(points), nullptr, 200, 1, 0, new Structural[1], 1, 0), 0);
    EXPECT_EQ(fit.Run(), 666);
}

TEST(MultiResolution, FreesEachArrayOnceAndFitsTinySets) {
    KIVApproxMarshMultiResImp fit(1e-3);
    // The same two arrays return in changing roles, so SetData may release only what the new call
    // no longer passes. The last case passes one array twice, which must still be released once.
    const KIVMathPoint *a = new KIVMathPoint[2]{{1, 2, 3}, {1, 2, 3}}, *b = new KIVMathPoint[2]{{4, 2, 3}, {4, 2, 3}};
    const struct {
        const KIVMathPoint *points, *targets;
        int count;
        double value;
    } cases[] = {{a, b, 1, 3}, {a, b, 2, 3}, {b, a, 2, -3}, {a, a, 2, 0}};
    for (const auto& each : cases) {
        // A radius of 0 is accepted for a single point or coinciding ones, though Run refuses it
        // for the 200 points above.
        ASSERT_EQ(fit.SetData(each.points, each.targets, each.count, 0, 0, nullptr, 0, 0), 0);
        ASSERT_EQ(fit.Run(), 0);
        EXPECT_NEAR(ValueAt(fit.GetResult(), {7, 7, 7}).x, each.value, 1e-12);
    }
}

TEST(MultiResolution, SettingsFollowTheirRules) {
    // Finds the exact limit: FixRadius returns 0 for a count within the budget, and more than the
    // given radius of 1 for one point more.
    const auto allows = [](const KIVApproxMarshMultiResImp& fit, int budget) {
        return fit.FixRadius(1, budget, 0) == 0 && fit.FixRadius(1, budget + 1, 0) > 1;
    };
    KIVApproxMarshMultiResImp fit(0.5);
    EXPECT_EQ(fit.GetTolAbsolute(), 5);
    fit.SetTolAbsolute(0);
    EXPECT_EQ(fit.GetTolAbsolute(), 0.001);
    EXPECT_EQ(fit.SetDensityFirstLevel(7), 999);
    EXPECT_TRUE(allows(fit, 11685));
    EXPECT_EQ(fit.SetCCFactor(0.1), 1);

    const KIVRef<KIVMathMarshExternFunction> kernel = CreateKIVMathMarshWedlandFunction(3, 1, 1);
    const KIVRef metric = new KIVMathMarshMetric(KIVMath3x3Matrix());
    fit.UsePUM(true);
    // The first pass must accept kernel and metric, the second refuse both, since each can be set
    // only once.
    for (const int code : {0, 33}) {
        EXPECT_EQ(fit.SetExternalKernel(kernel.Get(), 1), code);
        EXPECT_EQ(fit.SetMetric(metric.Get()), code);
    }
    // The kernel and the metric have switched the partition off, although it was asked for first,
    // and it cannot be turned on again.
    EXPECT_EQ(fit.UsePUM(true), 33);
    EXPECT_FALSE(fit.GetUsePUM());

    // Both variables must be set before the fitter is constructed. The partition is on even with
    // the text 0.
    const ScopedEnvironment density("KIVImplicit_ForceDensityFirstLevel", "2"), partition("KIVImplicit_UsePUM", "0");
    const KIVApproxMarshMultiResImp forced(0);
    EXPECT_TRUE(allows(forced, 26676));
    EXPECT_TRUE(forced.GetUsePUM());
}

TEST(MultiResolution, FiltersByValueAndSortsLargestFirst) {
    const auto fit = Approximation(
        {{0, -1, 0}, {0, 0.5, 0}, {0, 1.05, 0}, {0, 2, 0}, {0, 0.7, 0}}, [](const KIVMathPoint& p) { return p.y; }, 1,
        1e-3);
    fit->SetAuthorisedValueDeviationForSmoothing(0.1);
    std::vector<unsigned char> flags = {1, 1, 1, 1, 0};
    KIVMathInterval interval(0, 1);
    int unused = 0;
    EXPECT_EQ(static_cast<KIVApproxMarshMultiResImp&>(*fit).FiltreByInterval(flags.data(), interval, unused), 0);
    // The deviation of 0.1 widens the interval to -0.1 to 1.1, so 1.05 stays while -1 and 2 go.
    // The last value, 0.7, lies inside, but a flag that was 0 is not raised.
    EXPECT_EQ(flags, (std::vector<unsigned char>{0, 1, 1, 0, 0}));

    KIVTabIndex table[] = {{0.5, 1}, {2, 2}, {-1, 3}};
    std::qsort(table, 3, sizeof(KIVTabIndex), KIVTabIndex::compare);
    EXPECT_EQ(table[0].GetIndex(), 2);
    EXPECT_EQ(table[2].GetIndex(), 3);
    // A null entry compares as greater and so sorts to the end.
    EXPECT_EQ(KIVTabIndex::compare(nullptr, &table[0]), 1);
}

} // namespace
