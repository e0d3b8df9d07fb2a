/*
 * These tests cover how a smoother gets its knots: given by the caller, placed by a method,
 * filtered, adapted to the parameters, or refined until a tolerance is met. A Smoothing samples a
 * curve, its arrow operator reaches the smoother, the settings are made, and Run must come before
 * any result is read. Many tests sample a spline that the smoother can reproduce exactly, so the
 * poles themselves can be compared. Others compare the reported error with MaxDistance, a separate
 * measurement, so that a fit cannot be better on paper than it is.
 */
#include "KIVLissKnots.h"
#include "KIVMathFunctionX.h"
#include "Smoothing.h"
#include "Splines.h"
#include "ToolkitTesting.h"

using namespace support;
using testing::ElementsAre;

namespace {

std::vector<double> ValuesOf(const KIVLissKnots& knots) {
    std::vector<double> values;
    for (const KIVLissKnot& knot : knots) values.push_back(knot.value);
    return values;
}

// The knots are spread over 0 to 1, so count must be at least 2 to avoid dividing zero by zero.
// Multiplicities are 1 even at the ends; the smoother has to clamp the curve itself. Both arrays
// are gone when this returns, before Run is called.
void SetEvenKnots(const Smoothing& smoothing, int count) {
    std::vector<double> knots;
    for (int k = 0; k < count; ++k) knots.push_back(k / (count - 1.0));
    smoothing->SetKnots(count, knots.data(), std::vector(count, 1).data());
}

TEST(CubicInterpolation, ConvergesAndContinuesAlongItsTangents) {
    std::vector<double> x, y;
    for (int i = 0; i <= 40; ++i) {
        // Odd samples are shifted by 0.3 of a step, which makes the spacing uneven. Sample 40 is
        // even, so the last abscissa is still exactly the end of the range.
        x.push_back(KIVPI * (i + (i % 2) * 0.3) / 40);
        y.push_back(std::sin(x.back()));
    }
    const auto sine = KIVMathFunctionX::CreateCubicInterpolation(x, y);
    for (double t = 0; t < KIVPI; t += 0.03) EXPECT_NEAR(sine->Eval(t), std::sin(t), 1e-6);
    // Beyond the ends the curve goes on as a straight line: slope 1 from (0, 0) gives -2 at -2,
    // and slope -1 past the other end gives -1 after one unit.
    EXPECT_NEAR(sine->Eval(-2), -2, 1e-4);
    EXPECT_NEAR(sine->Eval(KIVPI + 1), -1, 1e-4);

    const double abscissas[] = {1, 2, 2, 3}, values[] = {5, 7, 99, 9}, expected[] = {0, 5, 11, 11, 11};
    for (std::size_t count = 0; count <= 4; ++count)
        EXPECT_EQ(KIVMathFunctionX::CreateCubicInterpolation({abscissas, count}, values)->Eval(4), expected[count]);
}

TEST(KnotPlacement, FilterKeepsSpansWithEnoughPoints) {
    std::vector<double> parameters(20);
    std::iota(parameters.begin(), parameters.end(), 1);
    // A span needs three parameters strictly inside it. Between 1 and 3.5 there are only 2 and 3,
    // so 3.5 goes and 4.5 stays, with its multiplicity of 2. From 4.5 the next knot to qualify is
    // 7.5. Although 17.5 is far enough from 7.5, it leaves only 18 and 19 before the end, so it
    // goes as well.
    const KIVLissKnots knots = {{1, 4}, {3.5, 1}, {4.5, 2}, {6.5, 1}, {7.5, 1}, {17.5, 1}, {20, 4}};
    const KIVLissKnots kept = kiv::FilterKnots(knots, parameters, 3);
    EXPECT_THAT(ValuesOf(kept), ElementsAre(1, 4.5, 7.5, 20));
    EXPECT_EQ(kept[1].mult, 2);
}

TEST(KnotPlacement, FollowsTheBendsAndIsEvenOnAStraightLine) {
    const auto place = [](const SpaceCurve& curve, int method) {
        // The set and the parameters are handed over by address, so data has to live until the
        // knots are computed.
        Smoothing data({curve}, 201, 3, 1);
        KIVMathSetOfPointsND* sets[] = {&data.sets[0]};
        return ValuesOf(kiv::GenerateKnots(method, 5, {}, {1, 0, sets, 1, 201, nullptr, data.parameters.data()}, 3));
    };
    // A half circle, then its tangent.
    const auto hook = [](double t) {
        return t < 0.5 ? Helix(1)(t) - KIVMathVector(0, 0, t) : KIVMathVector(-1, KIVPI * (1 - 2 * t), 0);
    };
    // These factors have no exact binary form, so the bending computed from the samples may be
    // rounding noise instead of zero. The knots must still come out even.
    const auto line = [](double t) { return KIVMathVector(0.1, 0.7, 0.3) * (t + 3); };
    // Method 2 gives each of the four spans an equal share of the turning. The half circle ends at
    // 0.5, so a quarter of it takes 0.125, and the last span holds the final quarter together with
    // the whole straight part.
    EXPECT_LT(Difference(place(hook, 2), std::vector<double>{0, 0.125, 0.25, 0.375, 1}), 0.01);
    EXPECT_GT(place(hook, 3)[3], place(hook, 2)[3] + 0.02);
    for (const int method : {1, 2, 3})
        EXPECT_LT(Difference(place(line, method), std::vector<double>{0, 0.25, 0.5, 0.75, 1}), 0.01);
}

TEST(SplineSmoother, MeetsCurvatureEndsAndIgnoresInteriorOrders) {
    Smoothing smoothing({Helix(2)}, 201, 3, 1e-6);
    std::vector<double> vectors[2];
    // The vectors lie one after the other, three numbers per point, with first derivatives in one
    // array and second derivatives in the other.
    for (int order = 1; order <= 2; ++order)
        for (const double t : smoothing.parameters)
            for (int axis = 0; axis < 3; ++axis) vectors[order - 1].push_back(Helix(2, order)(t)[axis]);
    double *tangents[] = {vectors[0].data()}, *curvatures[] = {vectors[1].data()};
    // Order 2 is asked of all 201 points, interior ones included. Seventeen simple knots at degree
    // 3 give only 19 poles, so the fit is possible only if the interior orders are ignored.
    std::ranges::fill(smoothing.orders[0], 2);
    smoothing->SetTangents(tangents);
    smoothing->SetCurvatures(curvatures);
    smoothing->SetTangencyMode(1, 1);
    smoothing->SetKnotFilter(1);
    SetEvenKnots(smoothing, 17);
    smoothing->Run();

    const SplineCurve curve = smoothing.Result();
    EXPECT_EQ(curve.degree, 3);
    EXPECT_EQ(curve.knots.size(), 17u);
    for (const double t : {0.0, 1.0})
        for (int order = 0; order <= 2; ++order)
            EXPECT_LT((curve.At(t, order) - Helix(2, order)(t)).Norm(), 1e-8 * Helix(2, order)(t).Norm());
    EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-9);
    EXPECT_LT(smoothing->GetMaxError(), 0.01);
}

TEST(SplineSmoother, ReachesAFixedCubicWithTangentEndsOnManyPoints) {
    // Four conditions exceed the degree, so a search of Bezier degrees comes first. It must not climb to 599.
    Random random;
    const SplineCurve spline = RandomCurve(random, {3, {0, 0.5, 1}, {4, 1, 4}}, 3);
    const Smoothing smoothing({[&](double t) { return spline.At(t); }}, 600, 3, 1e-9);
    smoothing->SetFixedDegree(3);
    smoothing->SetTangencyMode(1, 1);
    // The vector is a temporary that ends with this statement, so the setter cannot be relied on
    // to find it later by address.
    smoothing->SetTangencyConstraint(1, 1, spline.Eval(0, 1).data(), 1);
    smoothing->SetTangencyConstraint(1, 600, spline.Eval(1, 1).data(), 1);
    SetEvenKnots(smoothing, 3);
    smoothing->Run();
    EXPECT_LT(Difference(smoothing.Result().poles, spline.poles), 1e-10);
}

TEST(SplineSmoother, UsesOnlyTheKnotsThatItNeeds) {
    Random random;
    const SplineCurve spline = RandomCurve(random, {3, {0, 0.5, 1}, {4, 1, 4}}, 3);
    // Case 0 gives nine even knots, case 1 lets the smoother place nine, and case 7 does both
    // things, with a count of 30. Nine simple knots would mean 11 poles, but the sampled spline
    // has 5, so the surplus knots must be dropped.
    for (const int method : {0, 1, 7}) {
        const Smoothing smoothing({[&](double t) { return spline.At(t); }}, 101, 3, 1e-9);
        if (method != 1) SetEvenKnots(smoothing, 9);
        if (method != 0) smoothing->SetKnotsMethod(method, method == 1 ? 9 : 30);
        smoothing->Run();
        EXPECT_LT(Difference(smoothing.Result().poles, spline.poles), 1e-10) << method;

        // The second run works on the same smoother: new knots must replace those left from the
        // first, and two of them mean a single span.
        SetEvenKnots(smoothing, 2);
        smoothing->Run();
        EXPECT_EQ(smoothing.Result().knots.size(), 2u);
    }
}

TEST(SplineSmoother, AdaptsEndKnotsThatDoNotMatchTheParameters) {
    Random random;
    const SplineCurve spline = RandomCurve(random, {3, {0, 0.5, 1}, {4, 1, 4}}, 3);
    struct Case {
        std::vector<double> given;
        int order;
        std::vector<double> expected;
    };
    // The parameters run from 0 to 1. Knots that stop short of them are stretched to the ends,
    // whatever the order. Knots that reach beyond are cut back when the ends must be passed (order
    // 0), but stay as given when the ends are free (order -1).
    const Case cases[] = {{{0.2, 0.5, 0.7}, 0, {0, 0.5, 1}},
                          {{0.2, 0.5, 0.7}, -1, {0, 0.5, 1}},
                          {{-2, -1, 0.5, 1, 3}, 0, {0, 0.5, 1}},
                          {{-1, 0.5, 2}, -1, {-1, 0.5, 2}}};
    for (Case c : cases) {
        Smoothing smoothing({[&](double t) { return spline.At(t); }}, 51, 3, 1e-9);
        smoothing.orders[0].front() = smoothing.orders[0].back() = c.order;
        // Five multiplicities are enough for the longest case; the count tells how many of them
        // belong to the knots.
        smoothing->SetKnots(static_cast<int>(c.given.size()), c.given.data(), std::vector(5, 1).data());
        smoothing->Run();
        EXPECT_EQ(smoothing.Result().knots, c.expected);
        EXPECT_LT(smoothing.MaxDistance(), 1e-9);
    }
}

TEST(SplineSmoother, RefinesUntilTheToleranceIsMet) {
    for (const double tolerance : {3e-2, 1e-3, 1e-4})
        for (int variant = 0; variant < 8; ++variant) {
            SCOPED_TRACE(testing::Message() << tolerance << ' ' << variant);
            Smoothing smoothing({Helix(2)}, 301, 3, tolerance);
            smoothing.MoveParameters(5, 7);
            // The bits of variant switch three choices independently: 1 frees both ends, 2 places
            // the starting knots by method 2, and 4 allows the degree search. The parameters are
            // moved to 5 to 7 so that nothing may depend on a range of 0 to 1.
            if (variant & 1) smoothing->SetNoConstraint(1, 1), smoothing->SetNoConstraint(1, 301);
            if (variant & 2) smoothing->SetKnotsMethod(2, 3);
            smoothing->SetDegreeSearch(variant & 4);
            smoothing->SetKnotRefinement(1);
            smoothing->SetMaxNbSpans(70);
            smoothing->Run();
            EXPECT_LE(smoothing->GetMaxError(), tolerance);
            EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-12);
        }
}

TEST(SplineSmoother, KeepsThePassingFitWhenFewerKnotsFail) {
    // The error falls with the fourth power of the span: 16 spans just suffice, and every smaller trial misses.
    const Smoothing smoothing({Helix(2)}, 201, 3, 1e-3);
    smoothing->SetKnotRefinement(1);
    smoothing->SetMaxNbSpans(16);
    smoothing->Run();
    // After the fit with 16 spans passes, trials with fewer knots fail. Both the curve and the
    // error must be those of the passing fit, not of the last trial.
    EXPECT_EQ(smoothing.Result().knots.size(), 17u);
    EXPECT_LE(smoothing->GetMaxError(), 1e-3);
    EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-12);
}

TEST(SplineSmoother, RespectsTheLimitsOnSpans) {
    KIVSoftwareConfiguration newest;
    // A count of 0 knots turns refinement on; otherwise the count is fixed. The tolerance is too
    // tight for these few spans, so the limits decide the outcome.
    const auto nbSpans = [&](int maxNbSpans, int nbKnots, KIVSoftwareConfiguration* configuration,
                             bool searches = true) {
        Smoothing smoothing({Helix(2)}, 61, 3, 1e-9);
        smoothing.MoveParameters(5, 7);
        smoothing->SetSoftwareConfiguration(configuration);
        smoothing->SetKnotsMethod(1, nbKnots);
        smoothing->SetKnotRefinement(nbKnots == 0);
        smoothing->SetMaxNbSpans(maxNbSpans);
        smoothing->SetDegreeSearch(searches);
        smoothing->Run();
        EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-12);
        return smoothing.Result().knots.size() - 1;
    };
    EXPECT_EQ(nbSpans(0, 0, nullptr), 2u);
    EXPECT_EQ(nbSpans(1, 0, nullptr), 1u);
    EXPECT_EQ(nbSpans(1, 0, nullptr, false), 1u);
    EXPECT_EQ(nbSpans(6, 0, nullptr), 6u);
    EXPECT_EQ(nbSpans(0, 16, nullptr), 15u);
    // The 61 points leave 60 intervals, and with this configuration a span takes at least five of
    // them on average. Without it, the same request above gives the full 15 spans.
    EXPECT_LE(nbSpans(0, 16, &newest), 60u / 5);
}

TEST(SplineSmoother, NeverTakesAnUnsolvedFitForAGoodOne) {
    // Degree 3 on three knots has no pole left for six end conditions; 30 knots have too few points.
    for (const int nbKnots : {3, 30}) {
        const Smoothing smoothing({Helix(2)}, 20, 6, 1e-6);
        double vector[] = {0, 1, 0};
        smoothing->SetTolerance3d(1e-6, 0);
        smoothing->SetTangencyMode(1, 1);
        // Position, tangent and curvature at two ends make six conditions, while degree 3 on three
        // simple knots has five poles. With either count the run has to end with degree 6 on three
        // knots, and with an error that matches the curve.
        for (const int point : {1, 20}) {
            smoothing->SetTangencyConstraint(1, point, vector, 1);
            smoothing->SetCurvatureConstraint(1, point, vector);
        }
        SetEvenKnots(smoothing, nbKnots);
        smoothing->Run();
        EXPECT_EQ(smoothing.Result().degree, 6);
        EXPECT_EQ(smoothing.Result().knots.size(), 3u);
        EXPECT_NEAR(smoothing->GetMaxError(), smoothing.MaxDistance(), 1e-10);
    }
}

} // namespace
