/*
 * Tests the solver from CreateKIVMathMarshSolverFMM through its public calls: load constraints,
 * solve, then read the result, the return code and the captured traces. Accuracy is judged against
 * the data and against a direct solver, and speed by the iterations traced. The rest provokes
 * failures, which must come back as distinct codes: 33 for input it refuses, 100 and 101 for
 * solves that break down, 110 for a requested stop and 666 when nothing is loaded. Settings such
 * as the multiquadric constant or the progress context go in between loading and solving.
 */
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "MultipoleProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using Solver = std::unique_ptr<KIVMathMarshSolver>;

constexpr double kTolerance = 1e-4;
constexpr double kResidualBound = 1.5 * kTolerance; // the solve's and the result's evaluations each err by a quarter
constexpr double kMerge = 1e-9;

KIVMathVector Wave(const KIVMathPoint& p) {
    return {std::sin(3 * p.x) * std::cos(2 * p.y) + p.z * p.z, 0, 0};
}

Solver MultipoleSolver(const PinpointArray& array, double tolerance = kTolerance, int threads = 4,
                       const KIVMathTransformation* transformation = nullptr) {
    Solver solver(CreateKIVMathMarshSolverFMM(nullptr, tolerance, transformation, threads));
    solver->Load(array.Get());
    return solver;
}

// Gives access to SetProgressContext. A cast to a reference throws std::bad_cast if the solver is
// of another type, so the test fails there instead of using a null pointer.
KIVMathMarshSolverPriv& Base(const Solver& solver) {
    return dynamic_cast<KIVMathMarshSolverPriv&>(*solver);
}

// With z a combination of x and y, the terms 1, x, y and z are dependent at the points, and their
// coefficients are not unique.
Points OnTiltedPlane(Points points) {
    for (KIVMathPoint& p : points) p.z = 0.3 * p.x + 0.5 * p.y;
    return points;
}

TEST(MultipoleSolver, AgreesWithTheDirectSolverOnTheFirstComponent) {
    const Points points = RandomCube(2000), inside = RandomCube(500, 2, 0.1, 0.9);
    // The second and third components, 1 and p.x, are loaded only to show that they are ignored:
    // the result must be exactly 0 in both.
    Solver solver =
        MultipoleSolver(Pinpoints(points, [](const auto& p) { return Wave(p) + KIVMathVector(0, 1, p.x); }));
    const Solver direct = DirectSolver(Pinpoints(points, Wave));
    ASSERT_EQ(solver->SolveTI(2, kMerge), 0);
    ASSERT_EQ(direct->SolveTI(2, kMerge), 0);
    // The direct solver's energy is 2000 times as large, the number of points here, so the factor
    // has to follow that number if it changes.
    EXPECT_NEAR(solver->GetEnergy() * 2000, direct->GetEnergy(), 1e-3 * direct->GetEnergy());
    EXPECT_NEAR(solver->GetResidu(), MaxError(solver->GetResult(), points, Wave), 0.5 * kTolerance);
    EXPECT_FALSE(solver->TooPunctualLoad());

    // This reference keeps the function alive when the solver is destroyed on the next line; the
    // checks after it show that the result needs nothing from its solver.
    const KIVRef<const KIVMathMarshFunction> result = solver->GetResult();
    solver.reset();
    EXPECT_LE(MaxError(result.Get(), points, Wave), kResidualBound);
    EXPECT_LE(MaxError(result.Get(), inside, direct->GetResult()), 1e-3);
    EXPECT_LE(MaxError(result.Get(), inside, Wave), 2e-2);
    EXPECT_EQ(ValueAt(result.Get(), inside[0]).y, 0);
    EXPECT_EQ(ValueAt(result.Get(), inside[0]).z, 0);
}

// A poor preconditioner would still converge in the end: the number of iterations is what shows it.
TEST(MultipoleSolver, ConvergesQuicklyOnEveryKindOfData) {
    // The inner lambda copies `order`, since it is stored in the table and called after the outer
    // one has returned.
    const auto byOrder = [](int order) { return [=](KIVMathMarshSolver& s) { return s.SolveTI(order, kMerge); }; };
    const auto wendland = [](KIVMathMarshSolver& s) {
        return s.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.5, 1), 1, kMerge);
    };
    const auto wideMultiquadric = [](KIVMathMarshSolver& s) { return s.SetMultiQuadC(0.1) + s.SolveTI(1, kMerge); };
    const KIVMathTransformation stretch(KIVMath3x3Matrix::FromRows({1000, 0, 0}, {0, 200, 0}, {0, 300, 2000}));
    Points twice = RandomCube(600);
    for (const KIVMathPoint& point : RandomCube(600)) twice.push_back(point);

    const struct {
        const char* name;
        Points points;
        std::function<int(KIVMathMarshSolver&)> solve;
        const KIVMathTransformation* transformation = nullptr;
    } cases[] = {
        {"tilted plane", OnTiltedPlane(RandomCube(2000)), byOrder(2)},
        {"sphere", FibonacciSphere(2000), byOrder(2)},
        {"order 1", RandomCube(2000), byOrder(1)},
        {"Wendland", RandomCube(2000), wendland},
        {"clusters", Clusters(2000), byOrder(2)},
        {"Wendland on clusters", Clusters(2000), wendland},
        {"order 0", RandomCube(1000), byOrder(0)},
        {"exact products", RandomCube(400), byOrder(2)},
        {"order 3", RandomCube(400), byOrder(3)},
        {"multiquadric constant", RandomCube(600), wideMultiquadric},
        {"transformed", RandomCube(600), wendland, &stretch},
        {"duplicates", twice, byOrder(2)},
        {"27 points", RandomCube(27), byOrder(2)},
        {"Wendland on 27 points", RandomCube(27), wendland},
        {"3 points", RandomCube(3), byOrder(2)},
        {"1 point", RandomCube(1), byOrder(1)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TraceCapture traces;
        const Solver solver = MultipoleSolver(Pinpoints(test.points, Wave), kTolerance, 4, test.transformation);
        ASSERT_EQ(test.solve(*solver), 0);
        EXPECT_LE(MaxError(solver->GetResult(), test.points, Wave), kResidualBound);
        // The solve must end before a sixteenth iteration is traced. The line break in the text
        // keeps a number such as 160 from matching, and the capture is made anew for each case, so
        // that no case sees another's traces.
        EXPECT_FALSE(traces.Contains(" Iteration 16\n"));
        EXPECT_FALSE(traces.Contains("error")) << traces.Text();
    }
}

// At order 2 the polynomial part can carry affine data by itself, which leaves nothing to iterate
// on. The check reaches out to coordinates from -1 to 2, beyond the cube of the data, where a
// leftover kernel term would show.
TEST(MultipoleSolver, ReproducesAffineDataWithoutIterating) {
    const auto affine = [](const KIVMathPoint& p) { return KIVMathVector(1 + 2 * p.x - p.y + 0.5 * p.z, 0, 0); };
    TraceCapture traces;
    const Solver solver = MultipoleSolver(Pinpoints(RandomCube(600), affine));
    ASSERT_EQ(solver->SolveTI(2, kMerge), 0);
    EXPECT_LE(MaxError(solver->GetResult(), RandomCube(100, 2, -1, 2), affine), 1e-9);
    EXPECT_FALSE(traces.Contains(" Iteration "));
}

TEST(MultipoleSolver, FailsAfterFourAttemptsAtAToleranceOutOfReach) {
    TraceCapture traces;
    // The data are of size 1, where doubles are about 2e-16 apart, so no residual other than an
    // exact zero could meet 1e-18. The seeds looked for below show that the solver starts again
    // before it gives up.
    const Solver solver = MultipoleSolver(Pinpoints(RandomCube(100), Wave), 1e-18);
    EXPECT_EQ(solver->SolveTI(2, kMerge), 100);
    EXPECT_EQ(solver->GetResult(), nullptr);
    for (const char* text : {"iSeed = 2707\n", "iSeed = 53\n", "iSeed = 3221\n", " FATAL STOP !!", "Echec in Solve"})
        EXPECT_TRUE(traces.Contains(text)) << text;
}

/// The kernel -r, whose first `faultyCalls` sums are 10 % too large.
class UnsteadyKernel : public KIVMathMarshExternFunction {
public:
    explicit UnsteadyKernel(int faultyCalls) : _faultyCalls(faultyCalls) {}
    int GetOrder() const override { return 1; }
    // The argument is the squared distance, so 4 gives -2. Only the value itself is written.
    void EvaluateRadial(double squaredRadius, int, double* values) const override {
        *values = -std::sqrt(squaredRadius);
    }
    // The count drops at each call: with 200, calls 1 to 200 return 1.1 times the sum, and from
    // call 201 on the sum is exact.
    double SumFirst(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const override {
        return (_faultyCalls-- > 0 ? 1.1 : 1) * KIVMathMarshExternFunction::SumFirst(point, sources);
    }

private:
    // Mutable because SumFirst is const. It is a plain int changed without a lock, so the kernel
    // must not be summed on several threads; the test below therefore asks for 0.
    mutable int _faultyCalls;
};

// Products that change during the solve make the residual that conjugate gradients update step by
// step drift from the real one. The solve must notice, recover and still return 0, with the error
// measured at the points within the tolerance.
TEST(MultipoleSolver, TrustsOnlyTheTrueResidual) {
    const Points points = RandomCube(200);
    TraceCapture traces;
    const Solver solver = MultipoleSolver(Pinpoints(points, Wave), kTolerance, 0);
    ASSERT_EQ(solver->SolveTI(new UnsteadyKernel(200), 1, kMerge), 0);
    EXPECT_TRUE(traces.Contains("No Solution for GC"));
    EXPECT_LE(MaxError(solver->GetResult(), points, Wave), kTolerance);
}

TEST(MultipoleSolver, FailsWhenItsLocalSystemsAreSingular) {
    TraceCapture traces;
    const Solver solver = MultipoleSolver(Pinpoints(RandomCube(200), Wave));
    solver->SetMultiQuadC(1e4); // a kernel that is flat to rounding
    EXPECT_EQ(solver->SolveTI(1, kMerge), 101);
    EXPECT_TRUE(traces.Contains("KIVFMMMultiSolve Failed"));
}

TEST(MultipoleSolver, CopesWithCentresThatItsLocalSystemsMerge) {
    Points points = RandomCube(300);
    // At 3e-6 the twin lies well beyond kMerge, so the solver itself keeps both centres. Wave
    // changes by at most 3 per unit of x, here 9e-6, so one value can serve both within the
    // tolerance of 1e-4.
    points.push_back(points[0] + KIVMathVector(3e-6, 0, 0));
    TraceCapture traces;
    const Solver solver = MultipoleSolver(Pinpoints(points, Wave));
    ASSERT_EQ(solver->SolveTI(2, kMerge), 0);
    EXPECT_TRUE(traces.Contains(" ABR risk !!"));
    EXPECT_LE(MaxError(solver->GetResult(), points, Wave), kTolerance);
}

TEST(MultipoleSolver, RefusesWhatItsProductsCannotExpress) {
    const PinpointArray array = Pinpoints(RandomCube(30), Wave);
    const std::pair<const char*, std::function<void(KIVMathMarshSolver&)>> cases[] = {
        {"second solve", [](auto& s) { EXPECT_EQ(s.SolveTI(2, kMerge), 0); }},
        {"derivative",
         [](auto& s) {
             s.Load(Pinpoints({{KIVMathPoint(), KIVMathVector(2, 0, 0), 1, 0, 0}}).Get());
         }},
        {"symmetry",
         [](auto& s) {
             const KIVMathPlane plane;
             s.LoadSymPlane(&plane);
         }},
        {"linear XYZ",
         [](auto& s) {
             const auto linear = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1));
             linear->SetConstraint(0, Pinpoints(RandomCube(2, 2), Wave).Detach(), KIVMathMxNMatrix(1, 2, 1.0));
             s.Load(linear.Get());
         }},
        {"linear scalar",
         [](auto& s) {
             const KIVMathVector coefficient(1, 1, 0);
             const auto linear = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
             // One equation on x + y of a single point, which ties two components together, while
             // this solver handles just the first.
             linear->SetConstraint(0, Pinpoints(RandomCube(1, 2), Wave).Detach(), &coefficient, 1);
             s.Load(linear.Get());
         }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        const Solver solver = MultipoleSolver(array);
        prepare(*solver);
        // Each case starts from a fresh solver with 30 valid pinpoints, so the refusal comes from
        // what `prepare` did. After a second solve IsDone is false as well, although the first one
        // succeeded.
        EXPECT_EQ(solver->SolveTI(2, kMerge), 33);
        EXPECT_FALSE(solver->IsDone());
    }
    KIVMathMarshSolver* copy = nullptr;
    EXPECT_EQ(MultipoleSolver(array)->Clone(copy), 33);
    EXPECT_EQ(MultipoleSolver({})->SolveTI(2, kMerge), 666);
}

TEST(MultipoleSolver, StopsAtAnyStageWhenAskedTo) {
    const PinpointArray array = Pinpoints(RandomCube(510), Wave);
    int calls = 0;
    const auto solveStoppingAt = [&](int lastCall) {
        calls = 0;
        const Solver solver = MultipoleSolver(array);
        // The callback answers true at call number `lastCall` and at no other, so a single request
        // has to be enough to end the solve. Counting starts at 1, so 0 never matches and the
        // solve runs to its end.
        Base(solver).SetProgressContext(new KIVMathProgressContext([&](double) { return ++calls == lastCall; }, 0, 1));
        const int code = solver->SolveTI(2, kMerge);
        EXPECT_EQ(solver->IsDone(), code == 0);
        return code;
    };
    ASSERT_EQ(solveStoppingAt(0), 0);
    // The full run leaves its number of calls here, from which the later stops are placed at the
    // start, the middle and the end of the solve.
    const int total = calls; // the last call only announces the end
    for (const int lastCall : {1, 2, 10, total / 3, total / 2, total - 10, total - 1})
        EXPECT_EQ(solveStoppingAt(lastCall), 110) << lastCall;
}

} // namespace
