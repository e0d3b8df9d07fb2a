/*
 * These tests cover the smoother's whole cycle: settings, Run, the resulting curve and errors,
 * failure, and release of memory. A Smoothing owns the sets, orders and parameters that the
 * smoother works on, so a test can alter these arrays between construction and Run. Most curves
 * are either kCubic, which a degree 3 fit reproduces pole by pole, or a helix, which no polynomial
 * matches exactly. Reported errors are checked against distances that Smoothing measures itself.
 */
#include "KIVToolkit_Memory.h"
#include "KIVToolkit_StackArena.h"
#include "KIVmath_Vector.h"
#include "Smoothing.h"
#include "Splines.h"
#include "ToolkitTesting.h"
#include "TraceCapture.h"

using namespace support;
using testing::ElementsAre;

namespace {

// Degree 3 on the single span 0 to 1, with four poles in space: (0, 0, 0), (1, 2, 0), (3, 2, 1)
// and (4, 0, 2). The first and last poles are the ends of the curve, which later tests rely on.
const SplineCurve kCubic{{3, {0, 1}, {4, 4}}, 3, {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 2}};

KIVMathVector Cubic(double t) {
    return kCubic.At(t);
}

TEST(Smoother, ReproducesACubicOnAnyIntervalAndOnEveryRun) {
    for (const auto& [start, end] : {std::pair(0.0, 1.0), {1, 2}, {-3, 0}})
        for (const int order : {-1, 0}) {
            Smoothing smoothing({Cubic}, 41, 3, 1e-9);
            smoothing.MoveParameters(start, end);
            smoothing.orders[0].front() = smoothing.orders[0].back() = order;
            smoothing->SetFixedDegree(3);
            // The second run must not inherit anything from the first. The poles are the same for
            // all three intervals, because a linear change of parameter moves only the knots.
            for (int run = 0; run < 2; ++run) {
                smoothing->Run();
                const SplineCurve curve = smoothing.Result();
                EXPECT_LT(Difference(curve.poles, kCubic.poles), 1e-10);
                EXPECT_THAT(curve.knots, ElementsAre(start, end));
                EXPECT_THAT(curve.mults, ElementsAre(4, 4));
                EXPECT_NEAR(smoothing->GetMaxError(), 0, 1e-10);
                // Fitted parameters are scaled to 0 to 1 whatever the interval: sample 10 of 0 to
                // 40 is at 10 / 40.
                EXPECT_NEAR(smoothing.FittedParameters()[10], 0.25, 1e-10);
            }
        }
}

TEST(Smoother, StopsAtTheFirstDegreeThatMeetsTheToleranceAndReportsItsErrors) {
    const Smoothing smoothing({Helix(0.5)}, 41, 10, 1e-3);
    smoothing->Run();
    EXPECT_EQ(smoothing.Result().degree, 7);
    EXPECT_NEAR(smoothing->GetMaxError(), 5.2e-4, 0.1e-4);

    const std::vector<double> distances = smoothing.Distances();
    EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-10);
    // Points are numbered from 1, the distances from 0.
    EXPECT_NEAR(smoothing->GetMaxError(), distances[smoothing->GetWorstPoint() - 1], 1e-10);
    EXPECT_NEAR(smoothing->GetAverageError(), std::accumulate(distances.begin(), distances.end(), 0.0) / 41, 1e-10);

    // With 0 as the second argument the average error is judged, so the search may stop while the
    // worst point is still beyond the tolerance.
    smoothing->SetTolerance3d(4e-4, 0);
    smoothing->Run();
    EXPECT_TRUE(smoothing->GetAverageError() <= 4e-4 && smoothing->GetMaxError() > 4e-4);
}

TEST(Smoother, BoundsTheDegreeByThePointsAndTheConditions) {
    struct Case {
        int count, degree, order;
        bool isFixed, searches;
        int expected; // 0: no result
    };
    // A degree cannot exceed the number of points less one: 3 points give 2, and 8 points let a
    // search climb to 7. Tangents at both ends make four conditions, and one pole must stay free,
    // so degree 2 is raised to 4. A fixed degree without a search is not adjusted: degree 3 under
    // four conditions, or degree 5 through 4 points, gives no result.
    const Case cases[] = {{3, 8, 0, false, true, 2},   {4, 5, 0, true, true, 3},   {20, 2, 1, false, true, 4},
                          {8, 3, 1, true, true, 7},    {20, 1, 0, false, true, 1}, {20, 5, 0, false, false, 5},
                          {20, 2, 1, false, false, 4}, {20, 3, 1, true, false, 0}, {4, 5, -1, true, false, 0}};
    // The case is taken by reference because its address less that of the array gives the index
    // printed on failure. A copy would make that subtraction invalid.
    for (const Case& c : cases) {
        Smoothing smoothing({Helix(1)}, c.count, c.degree, 1e-10);
        smoothing.orders[0].front() = smoothing.orders[0].back() = c.order;
        smoothing->SetTangencyMode(1, 1);
        if (c.isFixed) smoothing->SetFixedDegree(c.degree);
        smoothing->SetDegreeSearch(c.searches);
        smoothing->Run();
        EXPECT_EQ(smoothing.Result().degree, c.expected) << &c - cases;
        // An error of -99 means that none was measured. It is expected for degree 1 here as well
        // as for a missing result.
        EXPECT_EQ(smoothing->GetMaxError() == -99, c.expected <= 1) << &c - cases;
    }
}

TEST(Smoother, GivesTheChordOfTwoPoints) {
    const Smoothing smoothing({Cubic}, 2, 5, 1e-3);
    smoothing->Run();
    EXPECT_THAT(smoothing.Result().poles, ElementsAre(0, 0, 0, 4, 0, 2));
    EXPECT_EQ(smoothing->GetMaxError(), 0);
}

TEST(Smoother, IterationsLowerTheErrorOnlyInASearch) {
    const auto error = [](int nbIterations, bool searches) {
        // The points lie on the cubic, but t (1 + t) / 2 spaces them unevenly. The shape can be
        // met by degree 3, so the error comes from the parameters alone, and correcting them in
        // iterations lowers it.
        const Smoothing smoothing({[](double t) { return Cubic(t * (1 + t) / 2); }}, 30, 3, 1e-6);
        smoothing->SetFixedDegree(3);
        smoothing->SetNbIterations(nbIterations);
        smoothing->SetDegreeSearch(searches);
        smoothing->Run();
        EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-12);
        return smoothing->GetMaxError();
    };
    EXPECT_LT(error(100, true), error(0, true) / 10);
    // Without a search the hundred iterations are not used, and the error equals that of a fit
    // with none.
    EXPECT_EQ(error(100, false), error(0, true));
}

TEST(Smoother, MeasuresItsErrorBetweenTheEndsOfTheCurve) {
    Random random;
    for (int trial = 0; trial < 48; ++trial) {
        SCOPED_TRACE(trial);
        Smoothing smoothing({Helix(random.Uniform(0.5, 1.5))}, 5 + trial % 8, 1 + trial % 3, 1e-6);
        smoothing.orders[0].front() = -1;
        // The last end is free or passed at random, while the first is always free. With free ends
        // a point may project beyond the curve, and its parameter must then be held within 0 to 1.
        smoothing.orders[0].back() = random.Index(2) - 1;
        smoothing->SetNbIterations(30);
        smoothing->Run();
        EXPECT_THAT(smoothing.FittedParameters(), testing::Each(testing::AllOf(testing::Ge(0), testing::Le(1))));
        EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-9);
    }
}

TEST(Smoother, KeepsTheLastParametersThatDetermineACurve) {
    // The two inner points project beyond the ends, where they would say nothing of the middle pole.
    const auto overshooting = [](double t) { return KIVMathVector(t == 0 || t == 1 ? t : t < 0.5 ? -0.1 : 1.1, 0, 0); };
    for (const int nbIterations : {0, 10}) {
        Smoothing smoothing({overshooting}, 4, 2, 1e-3);
        // With these parameters the symmetric fit puts x close to t, so the inner points at -0.1
        // and 1.1 are 0.105 away. Moving both parameters to the ends would leave nothing to fix
        // the middle pole, so the correction must be given up and the given parameters kept.
        smoothing.parameters[1] = 0.005;
        smoothing.parameters[2] = 0.995;
        smoothing->SetNbIterations(nbIterations);
        smoothing->Run();
        EXPECT_LT(Difference(smoothing.FittedParameters(), smoothing.parameters), 1e-12);
        EXPECT_NEAR(smoothing->GetMaxError(), 0.105, 1e-12);
    }
}

TEST(Smoother, JudgesPlanarSetsByTheirOwnTolerance) {
    const Smoothing smoothing({Helix(0.5)}, 41, 12, 1.0, 1);
    // The tolerance of 1.0 from the constructor would accept a much poorer curve. A distance below
    // 1e-3 shows that the planar tolerance decides, and the 1 makes it apply to the worst point.
    smoothing->SetTolerance2d(1e-3, 1);
    smoothing->Run();
    EXPECT_EQ(smoothing.Result().dimension, 2);
    EXPECT_LE(smoothing.MaxDistance(), 1e-3);
    EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-10);
}

TEST(Smoother, SettersGiveEachSetItsEndVectors) {
    Smoothing smoothing({Helix(0.5), Cubic}, 41, 8, 1e-6, 1);
    smoothing.MoveParameters(2, 4);
    double tangent[] = {0, 2, 1}, planarTangent[] = {1, 3, 99}, curvature[] = {-2, 1, 0};
    // Each call runs the smoother again, so it sees the constraints set so far.
    const auto derivative = [&](int set, double u, int order) {
        smoothing->Run();
        return smoothing.Result(set).At(u, order);
    };
    smoothing->SetTangencyConstraint(1, 1, tangent, 1.5);
    smoothing->SetTangencyMode(1, 1);
    // Left free, the second set keeps about its own derivative. The cubic starts with 3 * (1, 2),
    // and the interval 2 to 4 halves this to (1.5, 3).
    EXPECT_LT((derivative(2, 2, 1) - KIVMathVector(1.5, 3, 0)).Norm(), 0.3); // one set alone does not bind the end

    // The factor scales the vector: 1.5 * (1, 3) gives (1.5, 4.5). The 99 must be ignored, as the
    // set is planar.
    smoothing->ModifyTangent(2, 1, planarTangent, 1.5);
    for (const int set : {1, 2}) smoothing->SetCurvatureConstraint(set, 1, curvature);
    // Point 42 does not exist among the 41, so the call must change nothing. The order 2 checked
    // next was written into the caller's array by the curvature constraint.
    smoothing->SetNoConstraint(1, 42);
    EXPECT_EQ(smoothing.orders[1][0], 2);
    EXPECT_LT((derivative(1, 2, 1) - KIVMathVector(0, 3, 1.5)).Norm(), 1e-12);
    EXPECT_LT((derivative(2, 2, 1) - KIVMathVector(1.5, 4.5, 0)).Norm(), 1e-12);
    EXPECT_LT((derivative(2, 2, 2) - KIVMathVector(-2, 1, 0)).Norm(), 1e-11);

    smoothing->SetEndTangentScaling(1, 0);
    smoothing->Run();
    const std::vector<double> poles = smoothing.Result().poles;
    // In this mode the tangent is taken as the step from the first pole to the second, without the
    // factor 1.5: (1, 0, 0) + (0, 2, 1) = (1, 2, 1).
    EXPECT_LT(Difference({poles.data(), 6}, std::vector<double>{1, 0, 0, 1, 2, 1}), 1e-14);
}

TEST(Smoother, FitsARangeOfAReplacedSet) {
    // Points 11 to 31 have t from 10 / 40 = 0.25 to 30 / 40 = 0.75, where 2 t - 0.5 runs over the
    // whole cubic. Any point used from outside this range would pull the curve towards (9, 9, 9).
    const auto spoiled = [](double t) { return t < 0.24 || t > 0.76 ? KIVMathVector(9, 9, 9) : Cubic(2 * t - 0.5); };
    Smoothing smoothing({Helix(1)}, 41, 3, 1e-9), other({spoiled}, 41, 3, 1e-9);
    smoothing->SetPointSet(1, &other.sets[0], nullptr);
    smoothing->SetPointRange(11, 31);
    smoothing->SetFixedDegree(3);
    smoothing->Run();
    EXPECT_LT(Difference(smoothing.Result().poles, kCubic.poles), 1e-10);
    EXPECT_THAT(smoothing.Result().knots, ElementsAre(0.25, 0.75));

    smoothing->SetPassConstraint(1, 11);
    smoothing->SetFixedDegree(1);
    smoothing->Run();
    EXPECT_EQ(smoothing.Result().At(0.25), KIVMathVector());
    // The worst point is numbered within the whole set, not from the start of the range, where it
    // would be 21.
    EXPECT_EQ(smoothing->GetWorstPoint(), 31);
}

TEST(Smoother, ReportsAndKeepsNoResultWhenItCannotFit) {
    KIVMathSetOfPointsND planar(2, std::vector<double>(20)), notFinite(3, std::vector<double>(30, NAN));
    const std::function<void(Smoothing&)> cases[] = {
        [](Smoothing& s) { s->SetPointSet(1, nullptr, nullptr); },
        [&](Smoothing& s) { s->SetPointSet(1, &planar, nullptr); },
        [&](Smoothing& s) { s->SetPointSet(1, &notFinite, nullptr); },
        [](Smoothing& s) { s->SetParameters(nullptr); },
        [](Smoothing& s) { s->SetPointRange(0, 5); },
        [](Smoothing& s) { s->SetPointRange(2, 11); },
        [](Smoothing& s) { s->SetPointRange(4, 4); },
        [](Smoothing& s) { s.parameters[3] = HUGE_VAL; },
        [](Smoothing& s) { s.MoveParameters(1, 1); },
        [](Smoothing& s) { s->SetFixedDegree(-1); },
    };
    for (const auto& spoil : cases) {
        Smoothing smoothing({Cubic}, 10, 3, 1e-3);
        EXPECT_TRUE(smoothing.Result().knots.empty());
        // The first run succeeds, so there is a result that the failing run has to clear. The
        // trace is captured only from the second run on, which must also say something.
        smoothing->Run();
        spoil(smoothing);
        TraceCapture trace;
        smoothing->Run();
        EXPECT_TRUE(smoothing.Result().poles.empty() && !trace.Text().empty()) << &spoil - cases;
        EXPECT_EQ(smoothing->GetAverageError(), -99);
    }
}

TEST(Smoother, RunsAtOnceOnRequestAndFreesABufferThatItCannotFill) {
    Smoothing data({Cubic}, 10, 3, 1);
    KIVMathSetOfPointsND* sets[] = {&data.sets[0]};
    int* orders[] = {data.orders[0].data()};
    for (double* parameters : {data.parameters.data(), static_cast<double*>(nullptr)}) {
        auto* smoother =
            KIVCreateLissByOneBezier(KIVTolerance(), 1, 0, sets, 1, 10, orders, parameters, 3, 1, 0, kRunAtOnce);
        // The buffer is passed by reference. If there are no fitted parameters to give, the
        // smoother frees it and sets the pointer to null, so the later delete[] does nothing
        // instead of freeing it twice.
        auto* buffer = new double[10];
        smoother->GetParameters(buffer);
        EXPECT_EQ(smoother->GetMaxError() >= 0, parameters != nullptr);
        EXPECT_EQ(buffer != nullptr, parameters != nullptr);
        delete[] buffer;
        Remove(smoother);
        EXPECT_EQ(smoother, nullptr);
    }
}

TEST(Smoother, OutlivesAnotherSmootherAndAReset) {
    const auto make = [] { return std::make_unique<Smoothing>(std::vector{Helix(0.5)}, 2000, 10, 1e-3); };
    auto solo = make();
    (*solo)->Run();
    const SplineCurve expected = solo->Result();
    solo.reset();
    // With its last smoother gone, the arena must have given back its memory.
    EXPECT_EQ(KIVToolkit_StackArena::Instance().Capacity(), 0);

    auto removed = make(), kept = make();
    const KIVmath_Vector callers(1, 1000, 7.0);
    // The mark is taken after the caller's vector is made, so an equal value at the end shows that
    // both runs released what they took. Neither the removal nor the reset may disturb the
    // smoother still in use or the vector.
    const int top = KIVToolkit_StackArena::Instance().Top();
    (*removed)->Run();
    removed.reset();
    KIVToolkit_MemoryReset();
    (*kept)->Run();
    EXPECT_EQ(kept->Result().poles, expected.poles);
    EXPECT_THAT(Listed(callers), testing::Each(7.0));
    EXPECT_EQ(KIVToolkit_StackArena::Instance().Top(), top);
}

} // namespace

// Scaled by a power of two, the samples give the same fits, scaled, even where the squares of their distances to the
// curve fall below the range of double: the errors must not vanish with the squares.
TEST(Smoother, ReportsTheErrorsOfSamplesWhoseSquaresUnderflow) {
    const auto wobbly = [](double scale) {
        return [scale](double t) {
            return scale * (Cubic(t) + 1e-3 * KIVMathVector(std::sin(37 * t), std::cos(53 * t), std::sin(71 * t)));
        };
    };
    struct Run {
        int degree = 0, worstPoint = 0;
        std::vector<double> poles;
        double maxError = 0, averageError = 0;
    };
    // Both below the scale at which a fit corrects the parameters, so that none does.
    const auto run = [&](int exponent, bool isFixed) {
        const double scale = std::ldexp(1.0, exponent);
        // The tolerance shrinks with the samples, so that each scale faces the same decision.
        // Dividing by the power of two afterwards is exact for normal numbers and lets the runs be
        // compared directly.
        Smoothing smoothing({wobbly(scale)}, 101, isFixed ? 3 : 8, 1.2e-3 * scale);
        if (isFixed) smoothing->SetFixedDegree(3);
        smoothing->Run();
        Run result{smoothing.Result().degree, smoothing->GetWorstPoint(), smoothing.Result().poles,
                   std::ldexp(smoothing->GetMaxError(), -exponent),
                   std::ldexp(smoothing->GetAverageError(), -exponent)};
        for (double& pole : result.poles) pole = std::ldexp(pole, -exponent);
        if (exponent == -40) {
            EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-12 * scale);
        }
        return result;
    };
    for (const bool isFixed : {true, false}) {
        const Run reference = run(-40, isFixed);
        // This guards the comparisons below: had the reference error itself vanished, equal zeros
        // would pass.
        ASSERT_GT(reference.maxError, 1e-3);
        // The wobble is about 2^-10 of the scale, so at -565 its square is near 2^-1150, below the
        // smallest double, 2^-1074. At -996 the distances are near 2^-1006 and still normal
        // numbers, so the errors themselves can be represented.
        for (const int exponent : {-565, -664, -996}) {
            SCOPED_TRACE(testing::Message() << isFixed << ' ' << exponent);
            const Run scaled = run(exponent, isFixed);
            EXPECT_EQ(scaled.degree, reference.degree);
            EXPECT_EQ(scaled.worstPoint, reference.worstPoint);
            EXPECT_LT(Difference(scaled.poles, reference.poles), 1e-12);
            EXPECT_NEAR(scaled.maxError, reference.maxError, 1e-12);
            EXPECT_NEAR(scaled.averageError, reference.averageError, 1e-12);
        }
    }
}
