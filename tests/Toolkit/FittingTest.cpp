/*
 * Tests the fitting of one multi-curve, with a 3-D and a 2-D part, to a line of samples. Sampled
 * draws two random splines on the same knots and samples them, so the exact answer is known and a
 * good fit must return its poles. On that data the tests climb through the layers: sample storage,
 * least squares at fixed parameters, the error as a function of the parameters with its gradient,
 * and the fits that move the parameters. Shaking the parameters while keeping the points gives the
 * later layers something to recover.
 */
#include "KIVRpxAppDef_MultiLineTool.h"
#include "KIVRpxAppParCurves_GradientFit.h"
#include "Splines.h"
#include "ToolkitTesting.h"

using namespace support;
using kiv::kCurvature, kiv::kNoConstraint, kiv::kPass, kiv::kTangency;

namespace {

Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple
Couples(const std::vector<KIVRpxAppParCurves_ConstraintCouple>& couples) {
    auto* array = new KIVRpxAppParCurves_HArray1OfConstraintCouple(1, static_cast<int>(couples.size()));
    std::ranges::copy(couples, array->begin());
    return array;
}

/// Even samples, with derivatives up to a given order, of a 3-D and a 2-D spline on the same knots.
struct Sampled {
    Sampled(const SplineKnots& basis, int count, int nbDerivatives = 2)
        : in3d(RandomCurve(random, basis, 3)), in2d(RandomCurve(random, basis, 2)), knots(Bounded(basis.knots)),
          mults(Bounded(basis.mults)), parameters(1, count), line(KIVRpxAppDef_Array1OfMultiPointConstraint(1, count)) {
        for (int i = 1; i <= count; ++i) {
            // For the last sample the ratio is exactly 1 and lerp then returns the last knot
            // itself, so the end conditions apply exactly at the end. The count has to be at least
            // 2, or the division is 0 / 0.
            const double u = parameters(i) =
                std::lerp(basis.knots.front(), basis.knots.back(), (i - 1.0) / (count - 1));
            KIVRpxAppDef_MultiPointConstraint sample(1, 1);
            sample.SetPoint(1, KIVgp_Pnt(in3d.At(u)));
            // Entries are numbered through both dimensions: 1 is the 3-D point and 2 the 2-D
            // point, also in PoleError.
            sample.SetPoint2d(2, {in2d.At(u).x, in2d.At(u).y});
            if (nbDerivatives >= 1) {
                sample.SetTangent(1, in3d.At(u, 1));
                sample.SetTangent2d(2, {in2d.At(u, 1).x, in2d.At(u, 1).y});
            }
            if (nbDerivatives >= 2) {
                sample.SetCurvature(1, in3d.At(u, 2));
                sample.SetCurvature2d(2, {in2d.At(u, 2).x, in2d.At(u, 2).y});
            }
            line.SetSample(i, sample);
        }
    }

    KIVRpxAppParCurves_ParamLeastSquares LeastSquares(int firstCode, int lastCode) const {
        return {line, knots, mults, 1, parameters.Upper(), firstCode, lastCode, in3d.NbPoles()};
    }

    double PoleError(const KIVRpxAppParCurves_MultiCurve& curve) const {
        std::vector<double> poles3d(3 * curve.NbPoles()), poles2d(2 * curve.NbPoles());
        for (int k = 0; k < curve.NbPoles(); ++k) {
            kiv::ToCoordinates(curve.Pole(1, k + 1), &poles3d[3 * k]);
            kiv::ToCoordinates(curve.Pole2d(2, k + 1), &poles2d[2 * k]);
        }
        return Worst(Difference(poles3d, in3d.poles), Difference(poles2d, in2d.poles));
    }

    // Moves the inner parameters only. The points stay as they were, so the samples no longer
    // match their parameters, while both ends remain correct.
    void ShakeParameters(double amplitude) {
        for (int i = 2; i < parameters.Upper(); ++i) parameters(i) += random.Uniform(-amplitude, amplitude);
    }

    // Must stay the first member: members are initialised in the order of declaration, and both
    // curves draw from it.
    Random random;
    SplineCurve in3d;
    SplineCurve in2d;
    KIVTColStd_Array1OfReal knots;
    KIVTColStd_Array1OfInteger mults;
    KIVmath_Vector parameters;
    KIVRpxAppDef_MultiLine line;
};

// The number of poles is the sum of the multiplicities less the degree and 1: 7 for kBezier, 7 for
// kCubic and 17 - 6 = 11 for kQuintic.
const SplineKnots kBezier{6, {0, 1}, {7, 7}};
const SplineKnots kCubic{3, {-1, 0, 0.5, 2, 3}, {4, 1, 1, 1, 4}};
const SplineKnots kQuintic{5, {0, 1, 3, 4}, {6, 3, 2, 6}};

TEST(FittingData, NumbersEntriesAcrossBothDimensions) {
    KIVRpxAppDef_Array1OfMultiPointConstraint samples(5, 7);
    samples.Init({2, 1});
    samples(7).SetPoint2d(3, {4, 5});
    samples(7).SetTangent(2, {1, 2, 3});
    // The line numbers its samples from 1 whatever the bounds of the array, so samples(7) becomes
    // Sample(3). With two 3-D points and one 2-D point, entry 3 is the 2-D one.
    const KIVRpxAppDef_MultiLine line(samples);
    EXPECT_EQ(line.Sample(3).Point2d(3), KIVgp_Pnt2d(4, 5));

    KIVTColgp_Array1OfVec vectors(0, 1);
    KIVTColgp_Array1OfPnt2d planar(1, 1);
    // The target array starts at 0, so entry 2 lands in vectors(1). The two calls after it find no
    // vectors, return false and leave this content alone.
    EXPECT_TRUE(KIVRpxAppDef_MultiLineTool::Tangents(line, 3, vectors));
    EXPECT_FALSE(KIVRpxAppDef_MultiLineTool::Tangents(line, 1, vectors));
    EXPECT_FALSE(KIVRpxAppDef_MultiLineTool::Curvatures(line, 3, vectors));
    EXPECT_EQ(vectors(1), KIVgp_Vec(1, 2, 3));

    // A line that also holds 3-D points cannot be read into a 2-D array alone.
    EXPECT_THAT([&] { KIVRpxAppDef_MultiLineTool::Points(line, 1, planar); }, Raises(""));
    EXPECT_THAT([&] { line.Sample(3).Tangent2d(3); }, Raises(""));
    EXPECT_THAT([&] { line.Sample(4); }, Raises(""));
    EXPECT_THAT([] { KIVRpxAppParCurves_Array1OfConstraintCouple(3, 2); }, Raises("KIVTCollection_Array1::Create"));

    const KIVRpxAppParCurves_HArray1OfMultiPoint poles(1, 1);
    EXPECT_TRUE(poles.IsKind(KIVMMgt_TShared_Type_()));
    EXPECT_FALSE(poles.IsKind(Couples({{1, kPass}})->DynamicType()));
}

TEST(LeastSquares, ReproducesItsOwnCurvesUnderEveryEndCondition) {
    for (const SplineKnots& basis : {kBezier, kCubic, kQuintic})
        for (int nbDerivatives = 0; nbDerivatives <= 2; ++nbDerivatives) { // missing vectors lower the conditions
            const Sampled data(basis, 30, nbDerivatives);
            // The two base-4 digits of codes are the conditions at the start and at the end, so 7
            // means 1 and 3, and the loop meets all 16 pairs.
            for (int codes = 0; codes < 16; ++codes) {
                auto fit = data.LeastSquares(codes / 4, codes % 4);
                fit.Perform(data.parameters * 0.9, 1, 1); // moves samples to other spans first
                // The second call must give the exact poles, which shows that nothing from the
                // first solution is left in the object.
                fit.Perform(data.parameters, 1, 1);
                ASSERT_TRUE(fit.IsDone());
                EXPECT_LT(data.PoleError(fit.BSplineCurve()), 1e-10) << basis.degree << ' ' << codes;
            }
        }
}

TEST(LeastSquares, CurvesMeetScaledEndConditionsAtWrongParameters) {
    for (const SplineKnots& basis : {kBezier, kCubic}) {
        Sampled data(basis, 30);
        data.ShakeParameters(0.02);
        auto fit = data.LeastSquares(kCurvature, kCurvature);
        // The factors 2 and 3 scale the first derivatives at the two ends; the second derivatives
        // are expected unscaled. Because the shaken parameters rule out an exact fit, the end
        // conditions have to hold as constraints and not by luck.
        fit.Perform(data.parameters, 2, 3);
        const KIVRpxAppParCurves_MultiCurve bezier = fit.BSplineCurve();
        const KIVRpxAppParCurves_MultiCurve& curve = basis.knots.size() == 2 ? bezier : fit.BSplineCurve();
        for (const auto& [u, scale] : {std::pair(basis.knots.front(), 2), {basis.knots.back(), 3}}) {
            KIVgp_Pnt p;
            KIVgp_Vec v1, v2;
            curve.D2(1, u, p, v1, v2);
            EXPECT_LT((v1 - scale * data.in3d.At(u, 1)).Norm() + (v2 - data.in3d.At(u, 2)).Norm(), 1e-11);
            // Entry 2 is the 2-D curve, so it cannot fill a 3-D point and vector.
            EXPECT_THROW(curve.D1(2, u, p, v1), KIVStandard_Error);
            EXPECT_THROW(curve.Value(1, u, p), KIVMathInternalError);
        }
    }
}

TEST(LeastSquares, IsNotDoneWithoutOneFiniteSolution) {
    const auto isDone = [](const Sampled& data, int code) {
        auto fit = data.LeastSquares(code, code);
        fit.Perform(data.parameters, 1, 1);
        return fit.IsDone();
    };
    // Tangency fixes two poles at each end. This cubic has just four, so no unknown is left to
    // solve for.
    EXPECT_FALSE(isDone(Sampled({3, {0, 1}, {4, 4}}, 10), kTangency));
    for (const int code : {kNoConstraint, kPass}) {
        // Seven poles need seven samples. Passing through the ends removes two unknowns but also
        // two samples, so the limit is the same for both codes.
        EXPECT_TRUE(isDone(Sampled(kBezier, 7), code));
        EXPECT_FALSE(isDone(Sampled(kBezier, 6), code));
        Sampled data(kCubic, 20);
        // The parameters shrink from -1..3 to -0.1..0.3, which leaves the spans beyond 0.5 empty
        // and the system singular.
        data.parameters *= 0.1; // no sample reaches the last poles
        EXPECT_FALSE(isDone(data, code));
        data.parameters *= 10;
        KIVRpxAppDef_MultiPointConstraint notFinite(1, 1);
        notFinite.SetPoint(1, {NAN, 0, 0});
        data.line.SetSample(5, notFinite);
        EXPECT_FALSE(isDone(data, code));
    }
}

TEST(ParamFunction, GradientIsTheSlopeOfTheValue) {
    for (const int code : {kNoConstraint, kTangency}) {
        Sampled data(kQuintic, 25);
        data.ShakeParameters(0.05);
        data.parameters(1) += 0.01; // the value has a kink at the first knot, and is flat beyond the last
        data.parameters(25) += code == kNoConstraint ? -0.01 : 0;
        // The last knot is 4, so this sample lies on the flat part and its slope has to be 0.
        data.parameters(24) = 4.1;
        KIVRpxAppParCurves_BSplineParamFunction function(data.line, 1, 25, Couples({{1, code}}), data.parameters,
                                                         data.knots, data.mults, 11);
        KIVmath_Vector gradient(1, 25);
        function.Gradient(data.parameters, gradient);
        for (int i = 1; i <= 25; ++i) {
            KIVmath_Vector step(1, 25, 0.0);
            // A central difference moves one parameter by 1e-6 each way, hence the division by
            // 2e-6.
            step(i) = 1e-6;
            double before = 0, after = 0;
            ASSERT_TRUE(function.Value(data.parameters - step, before) &&
                        function.Value(data.parameters + step, after));
            EXPECT_NEAR(gradient(i), (after - before) / 2e-6, 1e-7) << i;
        }
        // Compares with exactly 0, since a constrained end must not move at all during
        // minimisation.
        EXPECT_EQ(gradient(25) == 0, code != kNoConstraint); // the last couple stands for the end that none names
    }
}

TEST(ParamFunction, RefusesInteriorConstraintsAndMarksAnUnsolvedFit) {
    const Sampled data({1, {0, 1}, {2, 2}}, 10);
    const auto make = [&](const auto& couples) {
        return KIVRpxAppParCurves_BezierParamFunction(data.line, 1, 10, couples, data.knots, data.mults,
                                                      data.parameters, 1, 1, 1);
    };
    double value = 7;
    // Sample 3 lies inside the range, and constraints are accepted only at the ends.
    EXPECT_THROW(make(Couples({{3, kPass}, {1, kNoConstraint}})).Value(data.parameters, value), KIVMathInternalError);
    // In degree 1 the two end conditions fix both poles, so nothing is solved: Value returns
    // false, leaves its output at 7 and reports the error as -999. The curve is still available
    // and is exactly the chord.
    auto chord = make(Couples({{1, kPass}, {10, kPass}}));
    EXPECT_FALSE(chord.Value(data.parameters, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(chord.MaxError3d(), -999);
    EXPECT_EQ(data.PoleError(chord.CurveValue()), 0);
}

TEST(GradientFit, CorrectionThenIterationsRecoverTheParameters) {
    const auto ends = Couples({{1, kPass}, {40, kPass}});
    for (const SplineKnots& basis : {kBezier, kCubic}) {
        Sampled data(basis, 40);
        data.ShakeParameters(0.01 * (basis.knots.back() - basis.knots.front()));
        // Works on a copy of the shaken parameters, so the runs start from the same state although
        // each fit changes u. The check holds the ends to their old values and expects success
        // only for the loose tolerance.
        const auto error = [&](double tolerance, int nbIterations) {
            KIVmath_Vector u = data.parameters;
            const auto check = [&](const auto& fit) {
                EXPECT_TRUE(u(1) == data.parameters(1) && u(40) == data.parameters(40) && fit.Error(40) == 0);
                EXPECT_EQ(fit.IsDone(), tolerance > 1);
                return fit.AverageError();
            };
            // The Bezier class is used just for the tight runs; the loose run goes through the
            // B-spline class for both bases.
            if (basis.knots.size() == 2 && tolerance < 1)
                return check(KIVRpxAppParCurves_BezierGradientFit(data.line, 1, 40, ends, data.knots, data.mults, u, 6,
                                                                  tolerance, tolerance, nbIterations, 1, 1));
            return check(KIVRpxAppParCurves_BSplineGradientFit(data.line, 1, 40, ends, u, data.knots, data.mults,
                                                               basis.degree, tolerance, tolerance, nbIterations, 1, 1));
        };
        // The loose tolerance is met and gives the starting error, 1e-9 with no iterations shows
        // the correction alone, and 1e-9 with 50 adds the minimisation. Each stage must at least
        // halve the error before it.
        const double given = error(10, 50), corrected = error(1e-9, 0), minimised = error(1e-9, 50);
        EXPECT_LT(corrected, given / 2);
        EXPECT_LT(minimised, corrected / 2);
    }
}

TEST(GradientFit, ProjectsOnTheChordByLimitedSteps) {
    const auto ends = Couples({{1, kPass}, {5, kPass}});
    Sampled line({1, {0, 1}, {2, 2}}, 5);
    // The true parameters are 0.25 and 0.5. The correction moves 0.45 only as far as 0.4, because
    // the step is limited, while 0.48 is close enough to reach 0.5 at once.
    line.parameters(2) = 0.45;
    line.parameters(3) = 0.48;
    const KIVRpxAppParCurves_BezierGradientFit chord(line.line, 1, 5, ends, line.knots, line.mults, line.parameters, 1,
                                                     0, 0, 5, 1, 1);
    EXPECT_LT(Difference(line.parameters.Items(), std::vector<double>{0, 0.4, 0.5, 0.75, 1}), 1e-14);
    // Both poles are fixed by the end conditions, so the fit counts as done without a system
    // having been solved.
    EXPECT_TRUE(chord.IsDone() && !chord.IsSolved());
}

} // namespace
