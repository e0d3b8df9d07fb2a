/*
 * Runs surface approximators on tori, waves, bumps and polynomial graphs, and checks the spline
 * surface read back against the function, its patch budget and its reported error. Most tests go
 * through ExpectWithin, which performs, reads and compares in one step. Settings may change
 * between two calls of Perform on one approximator, and several tests rely on this to compare
 * outcomes. The function is passed by address and evaluated anew on each run, so changing its
 * failure settings affects later runs. The rest cover failures, bad arguments and degree limits.
 */
#include "ApproxTesting.h"
#include "KIVSoftwareConfiguration.h"
#include "Random.h"
#include "TraceCapture.h"

using namespace support;
using testing::ElementsAre;

namespace {

/// Performs, and expects the reported error to lie between the true one and the given bound.
SplineSurface ExpectWithin(KIVMathApproxXY& approx, const SurfaceFunction& function, double bound, int maxPatches) {
    // These checks do not stop the test, so after a failure the surface is still read and
    // returned. The bound is separate from the tolerance, which lets callers pass a loose one when
    // the tolerance cannot be met.
    EXPECT_EQ(approx.Perform(), 0);
    EXPECT_TRUE(approx.IsDone());
    const SplineSurface surface = ReadSurface(approx, maxPatches);
    EXPECT_LE(NbPatches(surface), maxPatches);
    EXPECT_LE(MaxDistance(surface, function), 1.05 * approx.GetMaxError(3, 1) + 1e-12);
    EXPECT_LE(approx.GetMaxError(3, 1), bound);
    return surface;
}

TEST(ApproxXY, FollowsATorusWithEveryContinuity) {
    SurfaceFunction torus = Torus();
    const struct {
        int continuityU, continuityV, degreeU, degreeV, precisionCode, maxPatches;
    } cases[] = {
        {0, 0, 14, 14, 1, 4}, {1, 1, 14, 14, 1, 4}, {2, 2, 14, 14, 1, 4}, {2, 0, 9, 12, 1, 64}, {1, 2, 13, 8, 2, 64}};
    for (const auto& c : cases)
        for (const int favouriteIso : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.continuityU << c.continuityV << " iso " << favouriteIso);
            const auto approx = Approximator(torus, 1e-8, 16);
            EXPECT_EQ(approx->SetContinuity(c.continuityU, c.continuityV), 0);
            // The budget is four times what the result may use, 16 for an expected 4, so a surface
            // that fits merely by spending its whole budget fails.
            EXPECT_EQ(approx->SetDegrees(c.degreeU, c.degreeV, 4 * c.maxPatches, c.precisionCode, favouriteIso, 1), 0);
            const SplineSurface surface = ExpectWithin(*approx, torus, 1e-8, c.maxPatches);
            EXPECT_LE(surface.u.degree, c.degreeU);
            EXPECT_LE(surface.v.degree, c.degreeV);
            ExpectContinuity(surface.u, c.continuityU);
            ExpectContinuity(surface.v, c.continuityV);
        }
}

// The isos are read the same way whatever the setting; the inside of each patch along the favourite iso, one call per
// abscissa across it, so the favourite code gets the most calls.
TEST(ApproxXY, SamplesPatchesAlongTheFavouriteIsoWithoutChangingTheResult) {
    // Counts the calls by iso code, then lets the base class do the evaluation, so the
    // approximator sees the same values as without it.
    struct Counting : SurfaceFunction {
        explicit Counting(SurfaceFunction function) : SurfaceFunction(std::move(function)) {}
        int Evaluate(const double* u, const double* v, int* isoCode, double* isoValue, int* count, double* parameters,
                     int* orderU, int* orderV, double* results) override {
            ++nbCallsByIso[*isoCode];
            return SurfaceFunction::Evaluate(u, v, isoCode, isoValue, count, parameters, orderU, orderV, results);
        }
        // The codes 1 and 2 serve directly as indices, which leaves entry 0 unused.
        std::array<int, 3> nbCallsByIso = {};
    };
    constexpr int kConstantU = KIVMathApproxFunctionXY::kConstantU, kConstantV = KIVMathApproxFunctionXY::kConstantV;
    std::vector<double> poles[3];
    for (const int favouriteIso : {kConstantU, kConstantV}) {
        // Built anew for each setting, so the counts of one run do not leak into the next.
        Counting waves(Waves(3, 5));
        const auto approx = Approximator(waves, 1e-8, 16);
        approx->SetDegrees(14, 14, 16, 1, favouriteIso, 1);
        poles[favouriteIso] = ExpectWithin(*approx, waves, 1e-8, 16).poles;
        // The two codes add up to 3, so 3 - favouriteIso is the other one.
        EXPECT_GT(waves.nbCallsByIso[favouriteIso], waves.nbCallsByIso[3 - favouriteIso]) << favouriteIso;
    }
    // Compared without any tolerance: the setting may change the order of the sampling, but not
    // one bit of the poles.
    EXPECT_EQ(poles[kConstantU], poles[kConstantV]);
}

TEST(ApproxXY, ReproducesAPolynomialInOnePatch) {
    for (const auto& [powerU, powerV] : {std::pair(3, 2), {9, 7}}) {
        SurfaceFunction function = Graph({0, 1}, {0, 2}, [m = powerU, n = powerV](double u, double v, int i, int j) {
            return Power(m, u, i) * Power(n, v, j);
        });
        // The bound is a hundred times below the tolerance, so the reported error itself must show
        // that the polynomial was reproduced and not merely approached.
        const SplineSurface surface = ExpectWithin(*Approximator(function, 1e-9, 16), function, 1e-11, 1);
        // The degree does not go below 5, the lowest that can carry value and two derivatives at
        // both ends. Powers 3 and 2 thus give 5 and 5, while 9 and 7 are kept.
        EXPECT_EQ(surface.u.degree, std::max(powerU, 5));
        EXPECT_EQ(surface.v.degree, std::max(powerV, 5));
    }
}

TEST(ApproxXY, DoesNotDependOnUnits) {
    const SurfaceFunction bump = Bump(50);
    for (const auto& [size, width] : {std::pair(1e-9, 1.0), {1e9, 1.0}, {1.0, 1e9}, {1.0, 1e-6}}) {
        SurfaceFunction scaled({0, width}, {0, 1}, [&, a = size, w = width](double u, double v, int i, int j) {
            // By the chain rule each derivative in u brings a factor 1 / w: with w = 1e9 the first
            // is multiplied by 1e-9 and the second by 1e-18. The v side is not stretched and needs
            // no factor.
            return a / std::pow(w, i) * bump.formula(u / w, v, i, j);
        });
        const auto approx = Approximator(scaled, 1e-5 * size, 100);
        ASSERT_EQ(approx->Perform(), 0);
        EXPECT_LE(MaxDistance(ReadSurface(*approx, 100), scaled, 31), 1e-5 * size) << size << ' ' << width;
    }
}

// The isos of the border see nothing of these bumps, so the patches are cut both ways at once.
TEST(ApproxXY, FindsABumpInsideAPatch) {
    SurfaceFunction bump = Bump(200);
    EXPECT_EQ(NbPatches(ExpectWithin(*Approximator(bump, 1e-3, 100), bump, 1e-3, 100)), 9);

    Random random;
    for (int k = 0; k < 60; ++k) {
        // Separate declarators are evaluated from left to right. As arguments of one call the
        // draws could come in any order, and the sequence of bumps could differ between compilers.
        const double sharpness = random.Uniform(20, 300), uTop = random.Uniform(), vTop = random.Uniform();
        bump = Bump(sharpness, uTop, vTop);
        const auto approx = Approximator(bump, 1e-3, 100);
        ASSERT_EQ(approx->Perform(), 0);
        EXPECT_LE(approx->GetMaxError(3, 1), 1e-3) << k;
        // Stricter than ExpectWithin: if 8e-4 is reported, no more than 6e-4 may be measured, so
        // the estimate must keep a reserve on bumps of random place and sharpness.
        EXPECT_LE(MaxDistance(ReadSurface(*approx, 100), bump, 41), 0.75 * approx->GetMaxError(3, 1)) << k;
    }
}

TEST(ApproxXY, CutsAnEvenFunctionThatTheHermitePartCannotFollow) {
    // The function is constant along v, so its derivatives in v are zero; the comparison with 0
    // acts as a factor of 1 or 0.
    SurfaceFunction function =
        Graph({-1, 1}, {-1, 1}, [](double u, double, int i, int j) { return Cos(3, u, i) * (j == 0); });
    const auto approx = Approximator(function, 1e-4, 64);
    // The limit of 4 gives way to the 5 that the continuity needs, as the degree expected below
    // shows.
    approx->SetDegrees(4, 4, 64, 1, 2, 1);
    const SplineSurface surface = ExpectWithin(*approx, function, 1e-4, 64);
    // A quintic that matches value, slope and curvature at both ends of a span h misses cos 3u by
    // up to about 729 h^6 / 46080. That is 2.5e-4 for h = 0.5, too much for 1e-4, and 3.9e-6 for h
    // = 0.25, hence 8 spans over a length of 2.
    EXPECT_EQ(std::tuple(NbSpans(surface.u), NbSpans(surface.v), surface.u.degree), std::tuple(8, 1, 5));
}

TEST(ApproxXY, StaysWithinItsBudgetAndShowsWhatItMissed) {
    SurfaceFunction bump = Bump(200);
    for (const double tolerance : {0.0, 1e-6})
        for (const int maxPatches : {1, 4, 16})
            for (const int initialPatches : {1, 1000}) {
                SCOPED_TRACE(testing::Message() << tolerance << ' ' << maxPatches << ' ' << initialPatches);
                const auto approx = Approximator(bump, tolerance, maxPatches);
                // Asking for 1000 initial patches must not get round the maximum, even when that
                // is 1.
                approx->SetDegrees(14, 14, maxPatches, 1, 2, initialPatches);
                // The tolerance cannot be met within these budgets, so the bound of 10 is only
                // nominal; what counts is the patch limit and an honest error.
                ExpectWithin(*approx, bump, 10, maxPatches);
                EXPECT_GT(approx->GetMaxError(3, 1), 1e-6);
            }
}

TEST(ApproxXY, MakesOnlyTheCutsThatItsCuttingsOffer) {
    SurfaceFunction bump = Bump(200, 0.5, 0.5);
    for (const bool answer : {false, true}) {
        UselessCutting useless(answer);
        const auto approx = Approximator(bump, 1e-3, 100);
        approx->SetDegrees(14, 14, 100, 1, 2, 4);
        approx->SetCuttings(&useless, &useless);
        // Four initial patches were asked for, but even those need cuts from the cuttings, so one
        // patch remains.
        EXPECT_EQ(NbPatches(ExpectWithin(*approx, bump, 10, 100)), 1);
        // A null cutting brings back the default one for V alone: U keeps a single span while V
        // can be cut again.
        approx->SetCuttings(&useless, nullptr);
        const SplineSurface surface = ExpectWithin(*approx, bump, 10, 100);
        EXPECT_EQ(NbSpans(surface.u), 1);
        EXPECT_GE(NbSpans(surface.v), 2);
    }

    SurfaceFunction torus = Torus();
    // V is cut at 3, the preferred point, and not at the middle of its interval, about 3.14. U has
    // no cutting of its own and is halved at exactly that middle, so mixing up the two directions
    // would show.
    const double preferred = 3;
    const std::unique_ptr<KIVMathApproxCutting> cutting(CreatePrefCutting(nullptr, 1, &preferred, 0));
    const auto approx = Approximator(torus, 1e-9, 16);
    approx->SetCuttings(nullptr, cutting.get());
    const SplineSurface surface = ExpectWithin(*approx, torus, 1e-9, 16);
    EXPECT_THAT(surface.u.knots, ElementsAre(0, KIVPI, 2 * KIVPI));
    EXPECT_THAT(surface.v.knots, ElementsAre(0, preferred, 2 * KIVPI));
}

TEST(ApproxXY, IsNotDoneWheneverTheFunctionStartsToFail) {
    SurfaceFunction waves = Waves(12, 1);
    KIVSoftwareConfiguration newest;
    const auto criterion = GridCriterion(waves, 5, 1e-8, 0, 2);
    const auto approx = Approximator(waves, 1e-8, 16, &newest);
    ASSERT_EQ(approx->Perform(), 0);
    // The successful run gives the number of calls. Going back from the last one in steps of 5
    // makes the failure start at many stages, late ones included.
    for (int call = waves.nbCalls; call >= 1; call -= 5) {
        // The counter goes back to 0 so that the failing call is counted from the start of this
        // run.
        waves.nbCalls = 0;
        waves.firstFailingCall = call;
        EXPECT_THROW(approx->Perform(), KIVMathInternalError) << call;
        EXPECT_FALSE(approx->IsDone());
        // The surface of the earlier successful run must not be readable after a failed one.
        EXPECT_TRUE(ReadSurface(*approx, 16).poles.empty());
    }

    // A result that is not finite is no failure of the function's own, and gives a code.
    for (const double hole : {0.0, 0.5}) {
        // The disc of NaN, of radius 0.1, is centred on the border v = 0 and then in the middle of
        // the square, where the isos of the border miss it.
        SurfaceFunction holed = Graph({0, 1}, {0, 1}, [=](double u, double v, int, int) {
            return std::hypot(u - 0.5, v - hole) < 0.1 ? kNaN : 0;
        });
        const auto other = Approximator(holed, 1e-3, 16, &newest);
        TraceCapture traces;
        EXPECT_EQ(other->Perform(), 1);
        other->SetCriterion(criterion.get());
        EXPECT_EQ(other->Perform(), 1);
        EXPECT_FALSE(other->IsDone());
        EXPECT_TRUE(traces.Contains("The function is not finite"));
    }
}

TEST(ApproxXY, RaisesItsDegreeLimitsWithTheContinuity) {
    SurfaceFunction waves = Waves(1, 1);
    const auto approx = Approximator(waves, 1e-3, 16);
    approx->SetContinuity(0, 0);
    approx->SetDegrees(2, 3, 16, 1, 2, 1);
    // Raises the limits of 2 and 3 just accepted for order 0. The order matters: the low limits
    // are set while continuity 0 allows them.
    approx->SetContinuity(2, 2);
    EXPECT_EQ(ExpectWithin(*approx, waves, 1e-3, 16).u.degree, 5);

    approx->SetContinuity(0, 0);
    approx->SetDegrees(14, 14, 16, 1, 2, 1);
    approx->SetTolerance(3, 1, 0.5);
    EXPECT_LT(ExpectWithin(*approx, waves, 0.5, 1).u.degree, 3);
    approx->SetC2Result();
    // With simple knots, a spline needs at least degree 3 to be C2, so the result is lifted from
    // below 3 to exactly 3.
    EXPECT_EQ(ExpectWithin(*approx, waves, 0.5, 1).u.degree, 3);
}

TEST(ApproxXY, RefusesWhatItCannotApproximate) {
    SurfaceFunction function = Torus();
    KIVSoftwareConfiguration newest;
    // Captures the function by reference, so the changes to its counts and interval made between
    // the calls take effect in the approximator that each call creates.
    const auto perform = [&](int continuity, int precisionCode) {
        const std::unique_ptr<KIVMathApproxXY> approx(
            CreateKIVMathApproxXY(&newest, function.u, function.v, &function));
        approx->SetContinuity(continuity, continuity);
        approx->SetDegrees(14, 14, 1, precisionCode, 2, 1);
        const int code = approx->Perform();
        EXPECT_EQ(approx->IsDone(), code == 0);
        return code;
    };
    TraceCapture traces;
    EXPECT_EQ(perform(1, 2), 0);
    EXPECT_EQ(perform(0, 2), 666);
    EXPECT_EQ(perform(2, 3), 666);
    EXPECT_TRUE(traces.Contains(" KIVMathApproxContext FAILURE !!"));
    function.counts = {0, 1, 1};
    // Twice 666: here two refusals are added into one code.
    EXPECT_EQ(perform(2, 0), 1332);
    for (const int nb3d : {0, 2}) {
        function.counts = {0, 0, nb3d};
        EXPECT_THROW(perform(2, 1), KIVStandard_Error);
    }
    // Back to one spatial subspace, as otherwise the counts and not the interval would cause the
    // refusal. The ends give an empty, a reversed and an undefined interval.
    function.counts = {0, 0, 1};
    for (const double end : {0.0, -1.0, kNaN}) {
        function.v.high = end;
        EXPECT_EQ(perform(2, 1), 1);
    }
    EXPECT_EQ(CreateKIVMathApproxXY(nullptr, {0, 1}, {0, 1}, nullptr), nullptr);
}

TEST(ApproxXY, ChecksItsArguments) {
    SurfaceFunction torus = Torus();
    auto approx = Approximator(torus, 1e-3, 16);
    const auto read = [&](int index, double* poles) {
        // 17 entries hold the knots of 16 spans, the most that the budget of 16 patches can put in
        // one direction.
        int size = 0, mults[17];
        double knots[17];
        return approx->GetResult(3, index, size, size, size, size, size, size, knots, knots, mults, mults, poles);
    };
    // Room for a single pole is enough because both calls that receive it are refused, one before
    // Perform and one for a subspace that does not exist.
    double pole[3];
    EXPECT_EQ(read(1, pole), 666);
    EXPECT_EQ(approx->SetTolerance(2, 1, 1), 1);
    EXPECT_THROW(approx->SetTolerance(3, 2, 1), KIVStandard_Error);
    EXPECT_EQ(approx->SetContinuity(0, 3), 1);
    EXPECT_EQ(approx->SetContinuity(-1, 0), 1);
    // All six arguments are out of range, and the code counts them. The approximation that follows
    // still succeeds.
    EXPECT_EQ(approx->SetDegrees(15, 15, 0, -1, 3, 0), 6);
    ExpectWithin(*approx, torus, 1e-3, 1);
    EXPECT_EQ(read(1, nullptr), 666);
    EXPECT_EQ(read(2, pole), 1);
    // An absent subspace or a criterion that was never set reads as an error of 0, not as a
    // failure.
    EXPECT_EQ(approx->GetMaxError(2, 1) + approx->GetMaxError(3, 2) + approx->GetCriterionMaxError(3, 1), 0);
    // Ownership is released first, so that the unique_ptr does not delete the object a second
    // time.
    RemoveKIVMathApproxXY(approx.release());
}

} // namespace
