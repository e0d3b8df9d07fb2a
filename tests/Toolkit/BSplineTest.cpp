/*
 * Checks the B-spline routines for curves and surfaces against independent evaluations of the same
 * random splines and against small cases worked by hand. The helpers turn the flat coordinate
 * lists of the support splines into the 1-based arrays that the library takes. Curve tests go from
 * span search through derivatives, caches and periodic knots to interpolation, and surface tests
 * repeat the cache and interpolation checks in two directions. Failing input is tested as closely
 * as good input, because callers rely on their data staying untouched.
 */
#include "KIVBSplCLib.h"
#include "KIVBSplSLib.h"
#include "Splines.h"
#include "ToolkitTesting.h"

using namespace support;
using testing::ElementsAre;

namespace {

// Point needs as many coordinates as the curve has dimensions, since pole k + 1 is read from
// position k * dimension: in 3-D, pole 2 starts at item 3.
template <class Point>
KIVBoundedArray1<Point> PolesOf(const SplineCurve& curve) {
    KIVBoundedArray1<Point> poles(1, curve.NbPoles());
    for (int k = 0; k < poles.Length(); ++k)
        poles(k + 1) = kiv::FromCoordinates<Point>(&curve.poles[k * curve.dimension]);
    return poles;
}

KIVTColgp_Array2OfPnt PolesOf(const SplineSurface& surface) {
    KIVTColgp_Array2OfPnt poles(1, surface.u.NbPoles(), 1, surface.v.NbPoles());
    for (std::size_t k = 0; k < poles.Items().size(); ++k)
        poles.Items()[k] = kiv::FromCoordinates<KIVgp_Pnt>(&surface.poles[3 * k]);
    return poles;
}

// Gives one parameter per pole, the average of degree consecutive knots. Interpolation at these
// points is solvable, so a failure there has another cause.
KIVTColStd_Array1OfReal SchoenbergPoints(const SplineKnots& knots) {
    KIVTColStd_Array1OfReal parameters(1, knots.NbPoles());
    KIVBSplCLib::AverageKnots(knots.degree, Bounded(knots.Flat()), parameters);
    return parameters;
}

TEST(BSplineCurve, FindsTheSpanThatStartsAtAKnot) {
    const auto flat = Bounded<double>({0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1});
    // Index 4 is the last 0 and index 6 the last 0.5, so the empty span at 5 is never the answer.
    // Parameters outside the range go to the nearest span, NAN goes to the first, and the value
    // one rounding step below 0.5 already counts as 0.5.
    const std::pair<double, int> cases[] = {{-1, 4},  {0, 4}, {0.4999, 4}, {std::nextafter(0.5, 0), 6},
                                            {0.5, 6}, {1, 6}, {2, 6},      {NAN, 4}};
    for (const auto& [u, expected] : cases) {
        int index = 0;
        double newU = 0;
        KIVBSplCLib::FindSpanInFlatKnots(3, flat, u, false, 4, 7, index, newU);
        EXPECT_EQ(index, expected) << u;
    }
}

TEST(BSplineCurve, DerivativesAndCachesAgreeWithDeBoor) {
    Random random;
    for (int degree = 1; degree <= 7; ++degree) {
        SCOPED_TRACE(degree);
        const SplineCurve curve = RandomCurve(random, RandomKnots(random, degree, 4, degree / 2), 3);
        const auto poles = PolesOf<KIVgp_Pnt>(curve);
        const auto mults = Bounded(curve.mults);
        // The knots themselves are included because a derivative may jump there, and both
        // evaluations must then take the same side.
        std::vector<double> parameters = curve.knots;
        for (int k = 0; k < 8; ++k) parameters.push_back(random.Uniform(curve.knots.front(), curve.knots.back()));
        for (const double u : parameters) {
            KIVgp_Pnt p;
            KIVgp_Vec v1, v2;
            KIVBSplCLib::D2(u, 0, degree, false, poles, nullptr, Bounded(curve.knots), &mults, p, v1, v2);
            EXPECT_LT((p.AsVector() - curve.At(u)).Norm() + (v1 - curve.At(u, 1)).Norm() + (v2 - curve.At(u, 2)).Norm(),
                      1e-10);
        }

        KIVTColgp_Array1OfPnt cache(1, degree + 1);
        // The cache holds a single polynomial piece, so about and u must lie in the same span, and
        // CacheD1 must get the same centre and scale as BuildCache.
        const double about = curve.knots[2] + 0.1, u = about + 0.3;
        KIVBSplCLib::BuildCache(about, 0.7, false, degree, Bounded(curve.Flat()), poles, nullptr, cache, nullptr);
        KIVgp_Pnt p;
        KIVgp_Vec v;
        KIVBSplCLib::CacheD1(u, degree, about, 0.7, cache, nullptr, p, v);
        EXPECT_LT((p.AsVector() - curve.At(u)).Norm() + (v - curve.At(u, 1)).Norm(), 1e-11);
    }
}

TEST(BSplineCurve, PeriodicCurveIsItsUnrolledForm) {
    const auto knots = Bounded<double>({0, 1, 3, 4});
    const auto mults = Bounded<int>({1, 2, 1, 1});
    // The length is the 5 knots counted with multiplicity plus 3 more at each end. Those are
    // copies moved by the period of 4: the double knot 1 gives -3, -3 and 5, 5, and 3 gives -1 and
    // 7.
    KIVTColStd_Array1OfReal flat(1, 11);
    KIVBSplCLib::FlatKnotSequence(knots, mults, 3, true, flat);
    ASSERT_THAT(Listed(flat), ElementsAre(-3, -3, -1, 0, 1, 1, 3, 4, 5, 5, 7));

    const auto poles = Bounded<KIVgp_Pnt2d>({{1, 0}, {0, 2}, {-1, 0}, {0, -3}});
    // The 11 flat knots need 7 poles in degree 3, so the first 3 of the 4 periodic poles are
    // repeated at the end.
    const SplineCurve unrolled{{3, Listed(flat), std::vector(11, 1)}, 2, {1, 0, 0, 2, -1, 0, 0, -3, 1, 0, 0, 2, -1, 0}};
    for (const double u : {0.5, 2.0, 3.5})
        for (const double shift : {-8, 0, 4}) {
            KIVgp_Pnt2d p;
            KIVgp_Vec2d v;
            KIVBSplCLib::D1(u + shift, 0, 3, true, poles, nullptr, knots, &mults, p, v);
            EXPECT_LT(Difference(std::vector{p.x, p.y}, unrolled.Eval(u)), 1e-13);
            EXPECT_LT(Difference(std::vector{v.x, v.y}, unrolled.Eval(u, 1)), 1e-13);
        }
}

TEST(BSplineCurve, AcceptsEqualWeightsOnly) {
    const auto poles = Bounded<KIVgp_Pnt2d>({{0, 0}, {2, 4}});
    const auto equal = Bounded<double>({3, 3}), unequal = Bounded<double>({1, 2});
    KIVTColgp_Array1OfPnt2d cache(1, 2);
    // Starting from 9 shows that both weights are written. Equal weights of 3 cancel out, which
    // leaves the constant 1 with a slope of 0.
    KIVTColStd_Array1OfReal cacheWeights(1, 2, 9.0);
    KIVBSplCLib::BezierCache(poles, &equal, cache, &cacheWeights);
    EXPECT_EQ(cache(2), KIVgp_Pnt2d(2, 4));
    EXPECT_THAT(Listed(cacheWeights), ElementsAre(1, 0));

    KIVgp_Pnt2d p;
    KIVgp_Vec2d v;
    KIVBSplCLib::BezierD1(0.25, poles, &equal, p, v);
    EXPECT_TRUE(p == KIVgp_Pnt2d(0.5, 1) && v == KIVgp_Vec2d(2, 4));
    EXPECT_THAT([&] { KIVBSplCLib::BezierD1(0.5, poles, &unequal, p, v); }, Raises("Rational Not Iplemented"));
    EXPECT_THROW(KIVBSplCLib::BezierValue(0.5, poles, nullptr, p), KIVMathInternalError);
}

TEST(BSplineCurve, InterpolatesValuesAndDerivatives) {
    Random random;
    const SplineCurve curve = RandomCurve(random, RandomKnots(random, 5, 4, 4), 2);
    const std::vector<double>& t = curve.knots;
    const std::vector<double> parameters = {t[0], t[0], t[0], t[1], t[2], t[3], t[4], t[4], t[4]};
    // The orders descend at the far end to keep the diagonal of the system nonzero: the value
    // there depends on the last pole alone, so it has to be the last row.
    const std::vector<int> contacts = {0, 1, 2, 0, 0, 0, 2, 1, 0};
    std::vector<double> rows;
    for (int i = 0; i < 9; ++i)
        for (const double value : curve.Eval(parameters[i], contacts[i])) rows.push_back(value);
    int problem = -1;
    KIVBSplCLib::Interpolate(5, Bounded(curve.Flat()), Bounded(parameters), Bounded(contacts), 2, rows.data(), problem);
    EXPECT_EQ(problem, 0);
    EXPECT_LT(Difference(rows, curve.poles), 1e-12);
}

TEST(BSplineCurve, FailedInterpolationSaysSoAndSolvesNothing) {
    const SplineKnots cubic{3, {0, 1}, {4, 4}}, polygon{1, {0, 1, 2, 3}, {2, 1, 1, 2}}, high{21, {0, 1}, {22, 22}};
    // For a failed pivot the expected number is its row: with parameters 0, 0 the second row
    // repeats the first, which gives 2. The three cases refused for their shape give 1. At 0.2 the
    // polygon's third row needs pole 1, two places off the diagonal, but degree 1 allows one.
    const std::tuple<const char*, SplineKnots, std::vector<double>, int> cases[] = {
        {"inner pivot", cubic, {0, 0, 0.5, 1}, 2},    {"last pivot", {1, {0, 1}, {2, 2}}, {0, 0}, 2},
        {"not a number", cubic, {0, 0.2, NAN, 1}, 3}, {"outside the band", polygon, {0, 0.1, 0.2, 3}, 1},
        {"too few points", cubic, {0, 0.5, 1}, 1},    {"degree", high, Listed(SchoenbergPoints(high)), 1},
    };
    for (const auto& [name, knots, parameters, expected] : cases) {
        std::vector<double> rows(parameters.size(), 5);
        int problem = 0;
        KIVBSplCLib::Interpolate(knots.degree, Bounded(knots.Flat()), Bounded(parameters),
                                 Bounded(std::vector<int>(rows.size())), 1, rows.data(), problem);
        EXPECT_EQ(problem, expected) << name;
        EXPECT_THAT(rows, testing::Each(5)) << name;
    }
}

TEST(BSplineSurface, CacheIsThePatchWhateverTheHint) {
    Random random;
    for (const auto& [uDegree, vDegree] : {std::pair(2, 3), {3, 2}, {3, 3}}) {
        const auto surface =
            RandomSurface(random, RandomKnots(random, uDegree, 3, 0), RandomKnots(random, vDegree, 3, 1));
        const PowerSpans u(surface.u), v(surface.v);
        // Inner u knots have the multiplicity of the degree. In degree 3 the second span thus
        // starts at index 7, index 5 lies inside a repeated knot, and 3 and 11 are just outside.
        const auto uFlat = Bounded(surface.u.Flat()), vFlat = Bounded(surface.v.Flat());
        // None, the right one, a span of no length, and the indexes just outside the spans.
        for (const int hint : {0, 2 * uDegree + 1, uDegree + 2, uDegree, uFlat.Upper() - uDegree}) {
            KIVTColgp_Array2OfPnt cache(1, 4, 1, std::min(uDegree, vDegree) + 1);
            KIVBSplSLib::BuildCache(u.Middle(1), v.Middle(2), 0.25, 0.2, 0, 0, uDegree, vDegree, hint, 0, uFlat, vFlat,
                                    PolesOf(surface), KIVBSplSLib::NoWeights(), cache, KIVBSplSLib::NoWeights());
            const double s = random.Uniform(-1, 1), t = random.Uniform(-1, 1);
            KIVMathVector sum;
            // Rows of the cache follow the direction of higher degree, and v when the degrees are
            // equal, so the powers of s and t change places.
            for (int i = 0; i < cache.NbRows(); ++i)
                for (int j = 0; j < cache.NbCols(); ++j)
                    sum += cache(i + 1, j + 1).AsVector() * std::pow(s, uDegree > vDegree ? i : j) *
                           std::pow(t, uDegree > vDegree ? j : i);
            EXPECT_LT((sum - surface.At(u.Middle(1) + 0.25 * s, v.Middle(2) + 0.2 * t)).Norm(), 1e-11) << hint;
        }
    }
}

TEST(BSplineSurface, RefusesWeightsAndKeepsThePointsOfAFailedInterpolation) {
    Random random;
    const SplineKnots linear{1, {0, 1}, {2, 2}};
    const auto flat = Bounded(linear.Flat());
    const KIVTColgp_Array2OfPnt points = PolesOf(RandomSurface(random, linear, linear));
    KIVTColgp_Array2OfPnt result = points;
    // Unlike the curve routines, the surface cache refuses weights even when they are all equal.
    KIVTColStd_Array2OfReal weights(1, 2, 1, 2, 1.0);
    EXPECT_THAT(
        [&] { KIVBSplSLib::BuildCache(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, flat, flat, points, weights, result, weights); },
        Raises("Pas de Rationel"));

    int problem = 0;
    // Only u is singular, as its parameter 0 occurs twice; v at 0.2 and 0.7 can be solved. The
    // points must survive even so, with no direction half applied.
    KIVBSplSLib::Interpolate(1, 1, flat, flat, Bounded<double>({0, 0}), Bounded<double>({0.2, 0.7}), result, problem);
    EXPECT_EQ(problem, 2);
    EXPECT_EQ(Listed(result), Listed(points));
}

} // namespace
