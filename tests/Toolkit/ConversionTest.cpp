/*
 * Tests the conversion of polynomial pieces, for curves and for grids of patches, into a single
 * B-spline. The round trips cut a random spline into pieces, convert them and expect the same
 * knots, multiplicities and poles. Small hand-made cases fix what happens where pieces do not
 * meet. The error tests spoil one field of valid input at a time and read the reason from the
 * captured trace. The two converters report errors differently: the curve version stays not done,
 * while the grid version throws, either on construction or on the first query.
 */
#include "KIVConvert_CompPolynomialToPoles.h"
#include "KIVConvert_GridPolynomialToPoles.h"
#include "Splines.h"
#include "ToolkitTesting.h"
#include "TraceCapture.h"

#include <functional>

using namespace support;
using testing::ElementsAre;

namespace {

Handle_KIVTColStd_HArray1OfReal Shared(const std::vector<double>& items) {
    return new KIVTColStd_HArray1OfReal(Bounded(items));
}

TEST(CurveToPoles, GivesBackTheSplineThatThePiecesCameFrom) {
    Random random;
    // A joint of continuity c in degree d has multiplicity d - c. Degree 0 with -1 therefore gives
    // pieces that jump at simple knots, and degree 3 with 3 gives multiplicity 0, a single cubic
    // throughout.
    const std::tuple<int, int, int, double> cases[] = {{0, -1, 2, 1e-15}, {1, 0, 1, 1e-12}, {3, 0, 3, 1e-12},
                                                       {3, 2, 5, 1e-12},  {3, 3, 3, 1e-10}, {14, 2, 3, 1e-9}};
    for (const auto& [degree, continuity, dimension, tolerance] : cases) {
        SCOPED_TRACE(testing::Message() << degree << " C" << continuity);
        const SplineCurve curve = RandomCurve(random, RandomKnots(random, degree, 6, continuity), dimension);
        const SplineCurve result = CurvePieces(curve).Convert();
        EXPECT_EQ(result.degree, degree);
        EXPECT_EQ(result.knots, curve.knots);
        EXPECT_EQ(result.mults, curve.mults);
        EXPECT_LT(Difference(result.poles, curve.poles), tolerance);
    }
}

TEST(CurveToPoles, TakesSegmentsOfUnequalDegreeFromArraysOfOtherLengths) {
    // t on [0, 1], then 5 + t^2 on [2, 1]: they do not meet, and the joint belongs to the right one.
    KIVTColStd_Array2OfReal intervals(1, 3, 1, 2);
    std::ranges::copy(std::vector{0, 1, 2, 1}, intervals.Items().begin());
    Handle_KIVTColStd_HArray2OfReal poles;
    // Each segment owns 3 coefficients, so the NAN that the first one does not use must not be
    // read, nor the extra count 99. On the reversed interval [2, 1] the second segment runs from 5
    // + 4 = 9 to 5 + 1 = 6. The first must also end at 9, and keeping its value 0.5 at the middle
    // needs 0.5 * p + 0.25 * 9 = 0.5, so p = -3.5.
    KIVConvert_CompPolynomialToPoles(2, 1, 2, Bounded<int>({0, 0}), Bounded<int>({2, 3, 99}),
                                     Bounded<double>({0, 1, NAN, 5, 0, 1}), intervals, Bounded<double>({0, 1, 2, 0}))
        .Poles(poles);
    EXPECT_THAT(Listed(*poles), ElementsAre(0, -3.5, 9, 7, 6));
}

TEST(CurveToPoles, TracesWhyItIsNotDone) {
    const std::pair<const char*, std::function<void(CurvePieces&)>> cases[] = {
        {"bad arguments", [](CurvePieces& pieces) { pieces.spans.count = -2; }},
        {"bad arguments", [](CurvePieces& pieces) { pieces.dimension = 0; }},
        {"bad arguments", [](CurvePieces& pieces) { pieces.counts[1] = 5; }},
        {"bad arguments",
         [](CurvePieces& pieces) {
             pieces.spans.knots = {0, 2, 1};
         }},
        {"Continuity is too great", [](CurvePieces& pieces) { pieces.spans.continuity[1] = 3; }},
        {"inversion_problem", [](CurvePieces& pieces) { pieces.spans.continuity[1] = -1; }},
        {"inversion_problem",
         [](CurvePieces& pieces) {
             pieces.spans.knots = {1, 1, 1};
         }},
        {"inversion_problem", [](CurvePieces& pieces) { pieces.coefficients[0] = NAN; }},
    };
    for (const auto& [reason, spoil] : cases) {
        Random random;
        CurvePieces pieces(RandomCurve(random, RandomKnots(random, 2, 2, 1), 3));
        spoil(pieces);
        // The capture starts only once the pieces are ready, because the text is compared as a
        // whole and must hold one message.
        TraceCapture trace;
        KIVCompPolynomialToPoles* conversion = pieces.Create();
        EXPECT_EQ(trace.Text(), std::string("KIVConvert_CompPolynomialToPoles:") + reason + "\n");
        EXPECT_EQ(conversion->IsDone() + conversion->Degree() + conversion->NbKnots() + conversion->NbPoles(), 0);
        // The status 1 has to come back before the null arrays are touched.
        EXPECT_EQ(conversion->GetResult(nullptr, nullptr, nullptr), 1);
        Remove(conversion);
        EXPECT_EQ(conversion, nullptr);
    }
    EXPECT_THAT([] { CreateCompPolynomialToPoles(1, 1, 1, {}, {}, {}, {}, {}); }, Raises("Pointeur Null"));
}

TEST(GridToPoles, GivesBackTheSplineThatThePatchesCameFrom) {
    Random random;
    for (const auto& [uDegree, vDegree] : {std::pair(0, 1), {3, 3}, {7, 4}, {2, 7}}) {
        SplineKnots u = RandomKnots(random, uDegree, 3, std::min(uDegree - 1, 2));
        // One inner u knot gets full multiplicity while the other stays smooth, for example 3 and
        // 1 in degree 3, so the joints cannot share one value. This has to precede RandomSurface,
        // as the multiplicities decide the number of poles.
        u.mults[1] = std::max(uDegree, 1);
        const SplineSurface surface = RandomSurface(random, u, RandomKnots(random, vDegree, 4, vDegree / 2));
        const SplineSurface result = SurfacePieces(surface).Convert();
        EXPECT_EQ(result.u.Flat(), surface.u.Flat());
        EXPECT_EQ(result.v.Flat(), surface.v.Flat());
        EXPECT_LT(Difference(result.poles, surface.poles), 1e-9) << uDegree;
    }
}

TEST(GridToPoles, GivesABoundaryToThePatchOnItsLeft) {
    // (u, 0, 0), then the constant (7, 0, 0).
    const Handle_KIVTColStd_HArray2OfInteger counts = new KIVTColStd_HArray2OfInteger(1, 2, 1, 2, 1);
    counts->SetValue(1, 1, 2);
    // Each patch takes 2 * 1 * 3 numbers, and the second uses only its first three, so the NAN
    // entries must be skipped. At u = 1 the left patch gives 1 and the right one 7; the expected
    // middle pole is 1, whereas the curve converter takes the right side.
    const auto unit = Shared({0, 1}), coefficients = Shared({0, 0, 0, 1, 0, 0, 7, 0, 0, NAN, NAN, NAN});
    const KIVConvert_GridPolynomialToPoles conversion(2, 1, 0, 2, 1, 0, counts, coefficients, unit, unit,
                                                      Shared({0, 1, 2}), unit);
    EXPECT_THAT(Listed(*conversion.UMultiplicities()), ElementsAre(2, 1, 2));
    EXPECT_THAT(Listed(*conversion.Poles()), ElementsAre(KIVgp_Pnt(0, 0, 0), KIVgp_Pnt(1, 0, 0), KIVgp_Pnt(7, 0, 0)));

    TraceCapture trace;
    double uKnots[3], vKnots[2];
    int uMults[3], vMults[2];
    // The missing pole array is noticed only after the knots are written, so a caller that catches
    // this finds its arrays partly filled.
    EXPECT_THROW(conversion.GetResult(uKnots, vKnots, uMults, vMults, nullptr), KIVMathInputError);
    EXPECT_THAT(uKnots, ElementsAre(0, 1, 2));
    // Degree 1 in both directions needs 2 * 2 * 2 * 3 = 24 coefficients, and only 12 are given.
    EXPECT_THROW(KIVConvert_GridPolynomialToPoles(2, 1, 0, 0, 1, 1, counts, coefficients, unit, unit, unit, unit),
                 KIVMathInputError);
    EXPECT_TRUE(trace.Contains("Pointeur Null") && trace.Contains("KIVConvert : Wrong Coefficients"));
}

TEST(GridToPoles, ThrowsOnBadSizesAndIsNotDoneOnBadKnots) {
    const std::pair<const char*, std::function<void(SurfacePieces&)>> cases[] = {
        {"KIVConvert : Wrong NumCoeffPerSurface", [](SurfacePieces& pieces) { pieces.u.count = 0; }},
        {"NumCoeffPerSurface and MaxUDegree", [](SurfacePieces& pieces) { pieces.counts[2] = 5; }},
        {"NumCoeffPerSurface and MaxVDegree", [](SurfacePieces& pieces) { pieces.counts[3] = 5; }},
        {"Continuity is too great", [](SurfacePieces& pieces) { pieces.v.continuity[1] = 3; }},
        {"KIVConvert_GridPolynomialToPoles::Perform", [](SurfacePieces& pieces) { pieces.counts[0] = 0; }},
        {":: GridPolynomialToPoles\n",
         [](SurfacePieces& pieces) {
             pieces.u.knots = {1, 1, 1};
         }},
    };
    for (const auto& [message, spoil] : cases) {
        Random random;
        const SplineKnots knots = RandomKnots(random, 2, 2, 1);
        SurfacePieces pieces(RandomSurface(random, knots, knots));
        spoil(pieces);
        TraceCapture trace;
        KIVGridPolynomialToPoles* conversion = nullptr;
        // The assignment sits inside the expression to tell two failures apart. Bad sizes throw
        // from Create and leave the pointer null; the other cases build an object that throws when
        // it is queried, and that object still has to be removed.
        EXPECT_THROW((conversion = pieces.Create())->NbUPoles(), KIVMathInputError);
        EXPECT_EQ(conversion == nullptr, trace.Contains("NumCoeffPerSurface"));
        EXPECT_TRUE(trace.Contains(message)) << message;
        Remove(conversion);
    }
}

} // namespace
