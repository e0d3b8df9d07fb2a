/*
 * Runs curve approximators on analytic functions whose derivatives are known, then compares the
 * spline read back with the function and with the error the approximator reports. A test wraps a
 * formula in a CurveFunction, hands its address to an approximator, sets tolerance, degree,
 * continuity or cutting, and only then calls Perform. Results and errors are read after that, by
 * dimension and by an index that starts at 1. The last two tests cover refusals, which may come as
 * a null pointer, a return code, a trace or an exception.
 */
#include "ApproxTesting.h"
#include "TraceCapture.h"

using namespace support;

namespace {

const KIVMathInterval kTwoTurns(0, 4 * KIVPI);

// The approximator receives the address of the function, so the caller keeps the function alive
// until after Perform. That is why the parameter is a non-const reference and not a value.
std::unique_ptr<KIVMathApproxX> Approximator(CurveFunction& function, KIVMathInterval interval, double tolerance) {
    std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX(interval, &function));
    approx->SetTolerance(3, 1, tolerance);
    return approx;
}

/// (t, height, 0), scaled.
CurveFunction Profile(std::function<double(double, int)> height, double scale = 1) {
    // The counts 0 and 1 mean no planar subspace and one spatial subspace, hence three values per
    // call. The lambda captures by value, so the returned function keeps its own copy of the
    // height and of the scale.
    return {0, 1, [=](double t, int order, double* values) {
                values[0] = scale * Power(1, t, order);
                values[1] = scale * height(t, order);
                values[2] = 0;
            }};
}

TEST(ApproxX, FollowsAHelixWithATightErrorFigure) {
    CurveFunction helix = Helix();
    for (int continuity = 0; continuity <= 2; ++continuity)
        for (const auto& [tolerance, nbSegments] : {std::pair(1e-3, 1), {1e-6, 2}, {1e-9, 4}}) {
            SCOPED_TRACE(testing::Message() << "C" << continuity << ", tolerance " << tolerance);
            const auto approx = Approximator(helix, kTwoTurns, tolerance);
            approx->SetContinuity(continuity);
            ASSERT_EQ(approx->Perform(), 0);
            EXPECT_TRUE(approx->IsDone());

            const SplineCurve curve = ReadCurve(*approx, 3, 1, 16);
            const double error = MaxDistance(curve, helix), reported = approx->GetMaxError(3, 1);
            // The count is exact and the same for the three continuities: 1 span at 1e-3, 2 at
            // 1e-6 and 4 at 1e-9. Asking for smoother joints must not cost extra cuts here.
            EXPECT_EQ(NbSpans(curve), nbSegments);
            ExpectContinuity(curve, continuity);
            EXPECT_LE(error, tolerance);
            // The reported figure is held from both sides. With 1e-9 reported, the measured
            // distance must lie between 8e-10 and 1.051e-9, so neither an understated error nor a
            // lazily large one passes. The 1e-12 leaves room for rounding.
            EXPECT_LE(error, 1.05 * reported + 1e-12);
            EXPECT_GE(error, 0.8 * reported);
        }
}

TEST(ApproxX, KeepsEachSubspaceWithinItsOwnTolerance) {
    // Two planar and two spatial subspaces make 2 * 2 + 2 * 3 = 10 values. Coordinates 0 and 1 use
    // the factor 30, while the others go from 11 at d = 2 down to 4 at d = 9.
    CurveFunction function(2, 2, [](double t, int order, double* values) {
        for (int d = 0; d < 10; ++d) values[d] = Sin(d < 2 ? 30 : 13 - d, t, order);
    });
    // Planar subspaces come first in the values, so spatial index 1 starts at coordinate 4 and
    // index 2 at 7. The tolerances are in no order, so that one applied to the wrong subspace
    // shows up.
    const struct {
        int dimension, index, firstCoordinate;
        double tolerance;
    } subspaces[] = {{2, 1, 0, 1e-2}, {2, 2, 2, 1e-9}, {3, 1, 4, 1e-4}, {3, 2, 7, 1e-7}};
    const std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX({-1, 2}, &function));
    for (const auto& s : subspaces) approx->SetTolerance(s.dimension, s.index, s.tolerance);
    // The return value counts the refused arguments, so 0 means that the three were taken.
    ASSERT_EQ(approx->SetDegree(14, 16, 3), 0);
    ASSERT_EQ(approx->Perform(), 0);
    for (const auto& s : subspaces) {
        const double error = MaxDistance(ReadCurve(*approx, s.dimension, s.index, 16), function, s.firstCoordinate);
        EXPECT_LE(approx->GetMaxError(s.dimension, s.index), s.tolerance);
        EXPECT_LE(error, 1.05 * approx->GetMaxError(s.dimension, s.index) + 1e-12);
    }
}

TEST(ApproxX, GivesAPolynomialItsOwnDegreeAtAnyScale) {
    for (const double scale : {1e-9, 1.0, 1e9})
        for (const int degree : {1, 3, 9}) {
            CurveFunction function = Profile([=](double t, int order) { return Power(degree, t, order); }, scale);
            const auto approx = Approximator(function, {0, 1}, 1e-9 * scale);
            ASSERT_EQ(approx->Perform(), 0);
            const SplineCurve curve = ReadCurve(*approx, 3, 1, 1);
            // Far tighter than the tolerance: at scale 1e9 the limit is 1e-4 while the tolerance
            // is 1. A curve that merely meets its tolerance would not pass.
            EXPECT_LE(MaxDistance(curve, function), 1e-13 * scale) << scale << ' ' << degree;
            // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so coefficients that are zero
            // in theory can come out above 1e-9 and keep the degree higher.
            EXPECT_TRUE(curve.degree == degree || scale > 1); // where rounding exceeds the 1e-9 that counts as zero
        }
}

TEST(ApproxX, CutsWhereItIsToldAndLowersTheContinuityAtAKink) {
    // Curvature jumps at 0.3. Each side is asked for its own derivative there: first the left, then the right.
    int nbAskedAtKink = 0;
    CurveFunction function = Profile([&](double t, int order) {
        // The post-increment makes the first question at the kink false (left, second derivative
        // 0) and later ones true (right, 2). Orders 0 and 1 need no such care, as both sides give
        // 0 there. The exact comparison works because the cut is made at the same literal 0.3.
        const bool isRight = t == 0.3 && order == 2 ? nbAskedAtKink++ > 0 : t > 0.3;
        return isRight ? Power(2, t - 0.3, order) : 0;
    });
    const double kink = 0.3;
    // Declared before the approximator, which gets only a raw pointer to it, so it is destroyed
    // after it.
    const std::unique_ptr<KIVMathApproxCutting> cutting(CreatePrefCutting(nullptr, 1, &kink, 0));
    const auto approx = Approximator(function, {0, 1}, 1e-9);
    approx->SetCutting(cutting.get());
    ASSERT_EQ(approx->Perform(), 0);

    const SplineCurve curve = ReadCurve(*approx, 3, 1, 16);
    EXPECT_THAT(curve.knots, testing::ElementsAre(0, kink, 1));
    // Value and slope agree at the kink but the second derivative jumps from 0 to 2, so 1 is the
    // highest order that can hold.
    ExpectContinuity(curve, 1);
    // Each side is a polynomial, so once the cut falls on the kink only rounding is left, far
    // below the 1e-9 allowed.
    EXPECT_LE(MaxDistance(curve, function), 1e-13);
}

TEST(ApproxX, ShowsAMissedToleranceInItsError) {
    CurveFunction helix = Helix();
    UselessCutting refusing(false), onTheEnd(true);
    // The cast gives the three elements one type; a bare nullptr among them would stop the list's
    // type from being deduced.
    for (KIVMathApproxCutting* cutting : {static_cast<UselessCutting*>(nullptr), &refusing, &onTheEnd}) {
        // A zero tolerance is out of reach for a helix, so cutting goes on to the limit of 5
        // segments, or stays at 1 span when the cutting gives no usable cut. Perform still returns
        // 0, and only the reported error tells of the miss.
        const auto approx = Approximator(helix, kTwoTurns, 0);
        approx->SetDegree(14, 5, 1);
        approx->SetCutting(cutting);
        ASSERT_EQ(approx->Perform(), 0);
        const SplineCurve curve = ReadCurve(*approx, 3, 1, 5);
        EXPECT_EQ(NbSpans(curve), cutting ? 1 : 5);
        EXPECT_NEAR(MaxDistance(curve, helix) / approx->GetMaxError(3, 1), 0.95, 0.1);
    }
}

TEST(ApproxX, FailsOnABadFunctionOrInterval) {
    CurveFunction helix = Helix(), failing = Helix(), empty(0, 0, {});
    CurveFunction holed = Profile([](double t, int) { return std::abs(t - 0.5) < 0.1 ? kNaN : 0; });
    failing.failure = 7;
    const std::tuple<CurveFunction*, KIVMathInterval, const char*> cases[] = {
        {&failing, {0, 1}, "@@@ Evaluation Error"}, {&holed, {0, 1}, "Approx Not Done"},    {&empty, {0, 1}, ""},
        {&helix, {0, 1e-10}, "Approx Not Done"},    {&helix, {0, kNaN}, "Approx Not Done"}, {&helix, {1, 0}, ""},
    };
    for (const auto& [function, interval, message] : cases) {
        TraceCapture traces;
        // Creation accepts a bad interval, a failing function and one without subspaces; Perform
        // is what refuses them. Its code is 1 even when the function's own failure code is 7.
        const std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX(interval, function));
        EXPECT_EQ(approx->Perform(), 1);
        EXPECT_FALSE(approx->IsDone());
        EXPECT_TRUE(traces.Contains(message)) << message;
        EXPECT_TRUE(ReadCurve(*approx, 3, 1, 16).knots.empty());
    }
    EXPECT_EQ(CreateKIVMathApproxX({0, 1}, nullptr), nullptr);
    // Done after the loop because the cases above share this helix and need its counts intact.
    helix.counts[0] = 1;
    EXPECT_EQ(CreateKIVMathApproxX({0, 1}, &helix), nullptr);
}

TEST(ApproxX, ChecksItsArguments) {
    CurveFunction helix = Helix();
    TraceCapture traces;
    auto approx = Approximator(helix, kTwoTurns, 0.5);
    EXPECT_EQ(traces.Text(), " KIVMathApproxXImp Tol [ 1 ] = 0.5\n");
    EXPECT_EQ(approx->SetTolerance(4, 1, 1), 1);
    // A dimension that does not exist gives a code, whereas a valid dimension that this function
    // lacks throws.
    EXPECT_THROW(approx->SetTolerance(2, 1, 1), KIVStandard_Error);
    EXPECT_EQ(approx->SetContinuity(3), 1);
    EXPECT_EQ(approx->SetDegree(15, 0, 0), 3);
    EXPECT_EQ(approx->SetDegree(4, 5, 4), 1);
    EXPECT_THROW(approx->Perform(), KIVMathInternalError);

    approx->SetContinuity(0);
    approx->SetDegree(3, 16, 1);
    ASSERT_EQ(approx->Perform(), 0);
    int size = 0, mults[17];
    double knots[17];
    // A null pole array gives 666. The next call passes the knots merely as a non-null pointer, to
    // reach the check on the absent subspace.
    EXPECT_EQ(approx->GetResult(3, 1, size, size, size, knots, mults, nullptr), 666);
    EXPECT_EQ(approx->GetResult(2, 1, size, size, size, knots, mults, knots), 1);
    EXPECT_EQ(approx->GetMaxError(3, 2), 0);
    approx->SetContinuity(2);
    // Degree 3 has four coefficients, but value and two derivatives at both ends are six
    // conditions. The throw leaves the earlier success standing, so IsDone remains true.
    EXPECT_THROW(approx->Perform(), KIVStandard_Error);
    EXPECT_TRUE(approx->IsDone());

    RemoveKIVMathApproxX(approx.release());
    EXPECT_TRUE(traces.Contains("Ne plus utiliser le RemoveKIVMathApproxX => Appeler le delete ! \n"));
}

} // namespace
