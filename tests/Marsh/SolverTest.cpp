/*
 * Drives the direct solver through sequences of load, settings, solve and result, checking return
 * codes as closely as fitted values. Most tests start from a solver that already holds one
 * pinpoint array, add loads or settings, solve, then compare the result with the source field or
 * with a second solver. The solver keeps its loads, settings and last solve between calls, so the
 * order of calls in a test is part of what it checks.
 */
#include "KIVMathDebugFactory.h"
#include "KIVMathMarshPUMOption.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace support;
using Solver = KIVMathMarshSolverPriv;

const std::vector<KIVMathPoint> kPoints = RandomCube(60);
// Drawn separately from the fitted points, so agreement here compares two functions between the
// data and not only at it.
const std::vector<KIVMathPoint> kElsewhere = RandomCube(20, 99);

KIVMathVector Swirl(const KIVMathPoint& p) {
    return {-p.y * p.z, p.x * p.z, 0};
}

// In this table 666 goes with rejected input or state, 33 with a request that is not supported,
// 100 with a system whose solution is not accepted, 101 with nothing to repeat and 1 with a
// vanishing support.
TEST(MarshSolver, AFailureLeavesNoResultAndTheSolverUsable) {
    const KIVMathPoint p(0.5, 0.5, 0.5);
    const double nan = std::nan("");
    const auto with = [](const std::vector<KIVMathMarshPinpointConstraint>& extra, int order = 2) {
        // Captures by copy, because the returned function runs in the loop below, after the
        // temporary vector of constraints is gone.
        return [=](Solver& solver) {
            solver.Load(Pinpoints(extra).Get());
            return solver.SolveTI(order, 0);
        };
    };
    // The scale of 1e300 is chosen for its square: 1e600 is beyond the largest double, about
    // 1.8e308.
    const struct {
        const char* name;
        int code;
        // Returns the code of the solve; where a setup call comes first, the comma operator drops
        // that call's value.
        std::function<int(Solver&)> solve;
    } cases[] = {
        {"NaN point", 666, with({{KIVMathPoint(nan, 0, 0), p}})},
        {"infinite point", 666, with({{KIVMathPoint(INFINITY, 0, 0), p}})},
        {"NaN value", 666, with({{p, KIVMathPoint(0, 0, nan)}})},
        {"derivative order", 666, with({{p, p, 4, 0, 0}})},
        {"order 7", 100, with({}, 7)},
        {"order 20", 100, with({}, 20)},
        {"order 21", 33, with({}, 21)},
        {"absurd order", 33, with({}, 1 << 30)},
        {"contradiction just beyond merging", 100, with({{p, p}, {p + KIVMathVector(1e-10, 0, 0), KIVMathPoint()}}, 4)},
        {"NaN tolerance", 666, [&](Solver& s) { return s.SolveTI(2, nan); }},
        {"no kernel", 666, [](Solver& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0, 1), 1, 0); }},
        {"no scale", 666, [](Solver& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 1, 1), 0, 0); }},
        {"a scale whose square overflows", 666,
         [](Solver& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.5, 1), 1e300, 1e-9); }},
        {"a frozen scale whose square overflows", 666,
         [](Solver& s) { return s.FreezeScale({}, 1e300), s.SolveTI(2, 0); }},
        {"a support that vanishes", 1,
         [](Solver& s) { return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 1e-300, 1), 1, 1e-9); }},
        {"no load", 666, [](Solver& s) { return s.Init(), s.SolveTI(2, 0); }},
        {"nothing to repeat", 101, [](Solver& s) { return s.Init(), s.SolveTIAgain(0); }},
        {"unset pinpoint", 666,
         [](Solver& s) { return s.Load(PinpointArray::Adopt(CreateMarshPPCArray(1)).Get()), s.SolveTI(2, 0); }},
        {"unset linear constraint", 666,
         [](Solver& s) {
             s.Load(KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1)).Get());
             return s.SolveTI(2, 0);
         }},
        {"repeated linear equation", 100,
         [&](Solver& s) {
             const auto linear = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1));
             // The 2 x 1 matrix of ones states one equation on one pinpoint twice, so two rows of
             // the system are equal and it is singular.
             linear->SetConstraint(0, Pinpoints({{p, p}}).Detach(), KIVMathMxNFullMatrix(2, 1, 1.0));
             s.Load(linear.Get());
             return s.SolveTI(2, 0);
         }},
        {"second derivative of a compact kernel", 33,
         [&](Solver& s) {
             s.Load(Pinpoints({{p, p, 1, 1, 0}}).Get());
             return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 1, 1), 1, 0);
         }},
        {"derivative under a metric", 33,
         [&](Solver& s) {
             s.SetMetric(new KIVMathMarshMetric({2, 0, 0, 0, 1, 0, 0, 0, 1}));
             return with({{p, p, 1, 0, 0}})(s);
         }},
        {"indefinite metric", 666,
         [](Solver& s) {
             // The negative first entry would make squared distances along x negative; the refusal
             // is expected from the solve.
             return s.SetMetric(new KIVMathMarshMetric({-1, 0, 0, 0, 1, 0, 0, 0, 1})), s.SolveTI(2, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = DirectSolver(Pinpoints(kPoints, Ripples));
        // The cast is unchecked: it relies on DirectSolver creating an object of this type.
        auto& solver = static_cast<Solver&>(*owner);
        ASSERT_EQ(solver.SolveTI(2, 0), 0);
        EXPECT_EQ(c.solve(solver), c.code);
        // A solve succeeded just above, so these checks fail if its result outlives the failure.
        EXPECT_FALSE(solver.IsDone());
        EXPECT_EQ(solver.GetResult(), nullptr);

        // A case may leave bad loads, a metric or a frozen scale of 1e300 behind, so each is reset
        // before reuse. Fitting Swirl instead of Ripples means an answer left from the first solve
        // would miss.
        solver.Init();
        solver.SetMetric(nullptr);
        solver.FreezeScale({}, 0);
        solver.Load(Pinpoints(kPoints, Swirl).Get());
        ASSERT_EQ(solver.SolveTI(2, 0), 0);
        EXPECT_LT(MaxError(solver.GetResult(), kPoints, Swirl), 1e-12);
    }
}

// Success is required for gaps of 1e-4 and more. Below that a refusal is accepted, but a code of 0
// still commits the fit to an error under 3e-3 at the 60 points.
TEST(MarshSolver, NeverCallsAPoorFitASuccess) {
    // Two targets a unit apart at ever closer points: at some distance the weights drown the data in rounding.
    for (double gap = 1e-3; gap > 1e-9; gap /= 1.5) {
        // The target leaves p in place and moves q by 1 along x, so the slope between them is 1 /
        // gap: 1000 at first, near 1e9 at the end.
        const KIVMathPoint p(0.5, 0.5, 0.5), q = p + KIVMathVector(gap, 0, 0);
        const auto solver = DirectSolver(Pinpoints(kPoints, Ripples));
        solver->Load(Pinpoints({{p, p}, {q, q + KIVMathVector(1, 0, 0)}}).Get());
        const int code = solver->SolveTI(3, 0);
        EXPECT_TRUE(code == 0 || gap < 1e-4) << gap;
        if (code != 0) continue;
        EXPECT_LT(MaxError(solver->GetResult(), kPoints, Ripples), 3e-3) << gap;
    }
}

TEST(MarshSolver, StopsWhenTheCallbackAsks) {
    const auto points = RandomCube(400);
    for (const bool coupled : {false, true})
        for (const double stopAt : {0.0, 0.3, 2.0}) {
            SCOPED_TRACE(stopAt);
            // The coupled run pins only the first 130 points, so points[399] enters through the
            // linear constraint alone.
            const auto solver = DirectSolver(Pinpoints(std::span(points).first(coupled ? 130 : 400), Ripples));
            const auto scalars = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(coupled));
            const KIVMathVector direction(1, 1, 1);
            if (coupled) scalars->SetConstraint(0, Pinpoints({{points[399], points[399]}}).Detach(), &direction, 1);
            solver->Load(scalars.Get());
            double reached = 0;
            // Progress runs from 0 to 1: a threshold of 0 stops at the first report, 0.3 part way,
            // and 2 is out of reach, so that solve must finish.
            static_cast<Solver&>(*solver).SetProgressContext(
                new KIVMathProgressContext([&](double progress) { return (reached = progress) >= stopAt; }, 0, 1));
            EXPECT_EQ(solver->SolveTI(2, 0), stopAt > 1 ? 0 : 110);
            EXPECT_EQ(solver->GetResult() != nullptr, stopAt > 1);
            EXPECT_EQ(reached == 1, stopAt > 1);
        }
}

TEST(MarshSolver, SolvingAgainEqualsAFreshSolverAndLeavesOldResultsAlone) {
    const KIVRef<KIVMathMarshExternFunction> kernel = CreateKIVMathMarshWedlandFunction(3, 0.7, 1);
    const auto solve = [&](KIVMathMarshSolver& solver, int order) {
        // A negative order selects the compact kernel. A failed ASSERT leaves only this lambda,
        // not the test.
        ASSERT_EQ(order < 0 ? solver.SolveTI(kernel.Get(), 1, 0) : solver.SolveTI(order, 0), 0);
    };
    const auto solver = DirectSolver(Pinpoints(kPoints, Ripples));
    const auto expectAsFresh = [&](int order) {
        // Takes the array loaded at the time of the call, so the comparison stays valid after
        // ReplaceLoad. The expected error is exactly 0, not a tolerance.
        const auto fresh = DirectSolver(solver->GetPPCA(1));
        solve(*fresh, order);
        EXPECT_EQ(MaxError(solver->GetResult(), kElsewhere, fresh->GetResult()), 0);
    };
    // Ends on -1 because the SolveTIAgain calls below repeat the last solve, and they are compared
    // with a fresh compact-kernel solve.
    for (const int order : {2, -1, 4, 0, -1}) {
        solve(*solver, order);
        expectAsFresh(order);
    }
    const KIVRef<const KIVMathMarshFunction> old = solver->GetResult();

    for (const bool samePoints : {true, false}) {
        TraceCapture trace;
        // New targets at the same points change only the right-hand side, so the factorisation
        // must be reused; new points change the matrix. The same-points pass has to come first,
        // while kPoints is still loaded.
        ASSERT_EQ(solver->ReplaceLoad(solver->GetPPCA(1), Pinpoints(samePoints ? kPoints : kElsewhere, Swirl).Get()),
                  0);
        ASSERT_EQ(solver->SolveTIAgain(0), 0);
        EXPECT_EQ(trace.Contains("Factorize"), !samePoints);
        expectAsFresh(-1);
    }
    EXPECT_LT(MaxError(old.Get(), kPoints, Ripples), 1e-12);
}

TEST(MarshSolver, ClearsAndRestoresItsTargets) {
    const auto solver = DirectSolver(Pinpoints(kPoints, Ripples));
    // A first derivative in y, so that clearing and restoring cover derivative targets as well as
    // values.
    solver->Load(Pinpoints({{KIVMathPoint(), KIVMathVector(3, 2, 1), 0, 1, 0}}).Get());
    EXPECT_EQ(solver->RestoreTarget(), 101);
    ASSERT_EQ(solver->SaveTarget(), 0);
    ASSERT_EQ(solver->RazTarget(), 0);
    ASSERT_EQ(solver->SolveTI(3, 0), 0);
    EXPECT_EQ(MaxError(solver->GetResult(), kElsewhere, [](const KIVMathPoint&) { return KIVMathVector(); }), 0);
    ASSERT_EQ(solver->RestoreTarget(), 0);
    // Repeats the order 3 solve with the restored targets; without RestoreTarget it would give the
    // zero field again.
    ASSERT_EQ(solver->SolveTIAgain(0), 0);
    EXPECT_LT(MaxError(solver->GetResult(), kPoints, Ripples), 1e-10);
}

TEST(MarshSolver, HandsOverTheKeptSystemOnce) {
    // Two points at scaled distance 2, order 1 with C = 1.5: A = -[1.5 2.5; 2.5 1.5], so w = (d1 - d2) / 2 = -w'.
    const KIVMathPoint a(-3, 0, 0), b(3, 0, 0);
    const auto solver = DirectSolver(Pinpoints({{a, a + KIVMathVector(1, 8, 0)}, {b, b + KIVMathVector(3, 2, 0)}}));
    double *solution = nullptr, *secondMember = nullptr, *polynomial = nullptr;
    int size = 0, polySize = 0, capacity = 0;
    EXPECT_EQ(solver->GetPolyPart(polynomial, size), 666);
    EXPECT_EQ(solver->GetCondNumberMinorant(), 0);

    solver->SetMultiQuadC(1.5);
    solver->KeepSolAndSecMember(1);
    ASSERT_EQ(solver->SolveTI(1, 0), 0);
    const auto near = [](const std::vector<double>& values) {
        return testing::Pointwise(testing::DoubleNear(1e-13), values);
    };
    ASSERT_EQ(solver->GetPolyPart(polynomial, size), 0);
    // The constant part is the mean of the two displacements: (1 + 3) / 2 = 2 and (8 + 2) / 2 = 5.
    EXPECT_THAT(std::vector(polynomial, polynomial + size), near({2, 5, 0}));
    ASSERT_EQ(solver->GetSolAndSecMember(solution, secondMember, size, polySize, &capacity), 0);
    // Both arrays are grouped by component: x for the two points, then y, then z.
    EXPECT_THAT(std::vector(secondMember, secondMember + size), near({1, 3, 8, 2, 0, 0}));
    EXPECT_THAT(std::vector(solution, solution + size), near({-1, 1, 3, -3, 0, 0}));
    EXPECT_EQ(polySize, 1);
    EXPECT_EQ(capacity, 6);
    // The sum of each weight times its target: -1 * 1 + 1 * 3 = 2 in x, 3 * 8 - 3 * 2 = 18 in y.
    EXPECT_NEAR(solver->GetEnergy(), 2 + 18, 1e-12);
    // y gives the larger estimate: |(3, -3, 5)| / |(8, 2, 0)| x |matrix| / sqrt 3.
    EXPECT_NEAR(solver->GetCondNumberMinorant(), std::sqrt(43.0 / 68 * 21 / 3), 1e-12);
    // The first call handed the arrays to the caller, so a second finds nothing to give and the
    // test must delete them.
    EXPECT_EQ(solver->GetSolAndSecMember(solution, secondMember, size, polySize, &capacity), 666);
    for (double* array : {solution, secondMember, polynomial}) delete[] array;
}

TEST(MarshSolver, CountsLocatesAndDrawsItsLoads) {
    struct Drawing : KIVMathDebugFactory {
        bool DrawPoint(const KIVMathPoint&, Colour colour) override {
            lastColour = colour;
            return true;
        }
        bool DrawSegment(const KIVMathPoint&, const KIVMathPoint&, Colour) override { return ++segments > 0; }
        Colour lastColour;
        int segments = 0;
    } drawing;
    const auto solver = DirectSolver(Pinpoints(kPoints, Ripples));
    const auto slope = Pinpoints({{KIVMathPoint(), KIVMathVector(), 1, 0, 0}});
    solver->Load(slope.Get());
    // Loads are numbered from 1: the array given to DirectSolver is 1 and the slope is 2.
    EXPECT_EQ(solver->LocatePPCA(slope.Get()), 2);
    EXPECT_EQ(solver->GetPPCA(3), nullptr);
    // Counts 60 values and one slope; only the values draw a segment.
    EXPECT_EQ(solver->DisplayPPCA(&drawing), 61);
    EXPECT_EQ(drawing.segments, 60);
    EXPECT_EQ(drawing.lastColour.first, 7);
    EXPECT_EQ(drawing.lastColour.second, 8);

    EXPECT_FALSE(solver->TooPunctualLoad());
    solver->SetScaleMaxDim(60.0 / 2900);
    EXPECT_TRUE(solver->TooPunctualLoad());
    // The query only reports: the solve still succeeds while it returns true.
    EXPECT_EQ(solver->SolveTI(3, 0), 0);
}

TEST(MarshPartitionOption, KeepsItsCoveringWithinZeroAndOne) {
    KIVMathMarshPUMOption option;
    EXPECT_EQ(option.SetCovering(0.0), 1);
    EXPECT_EQ(option.SetCovering(1.5), 2);
    // Both refused values leave the covering as it was; the accepted range excludes 0 and includes
    // 1.
    EXPECT_EQ(option.Covering(), 0.3);
    EXPECT_EQ(option.SetCovering(1.0), 0);
    EXPECT_EQ(option.Covering(), 1.0);
}

} // namespace
