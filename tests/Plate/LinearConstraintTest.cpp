/*
 * Checks constraints that combine several pinpoints: LXYZ arrays, which weigh whole vectors with a
 * matrix, and LScalar arrays, which weigh coordinates with a grid of vectors. The solved functions
 * are compared with the geometry they should meet or with an equivalent set of plain pinpoints.
 * The arrays are shared with the solver, so a change made after Load counts at the next solve. The
 * last tests cover the builders and the translation of arrays by a surface.
 */
#include "KIVIMathPlatePPCArrayImp.h"
#include "KIVMathPlateBuilders.h"
#include "KIVTranslateConstraintArray.h"
#include "PlateChecks.h"

using namespace support;

namespace {

// Points 0 to 8 of uvs go to two lines and a plane, 9 to 12 share one image and 13 and 14 another.
// The constraint is on the point plus the function's value there, not on the value alone.
TEST(PlateLinear, PointsReachTheirLinesPlanesAndCommonImage) {
    const PlatePins pins = WavePins(JitteredUVGrid(25));
    const PlatePoints uvs = JitteredUVGrid(16, 5);
    const KIVMathPoint points[] = {{0.2, 0.1, 1}, {-0.3, 0.4, -1}, {1, 1, 0.5}};
    const KIVMathLine lines[] = {{{0.1, 0.2, 0.3}, {1, 2, 3}}, {{0, 1, 0}, {1, 0, 0}}};
    const KIVMathPlane plane({0, 0, 0.2}, {0.2, -0.1, 1});
    // The first two points lie on opposite sides of the plane, so both signs of the distance are
    // exercised.
    ASSERT_LT(Distance(points[0], plane) * Distance(points[1], plane), 0);

    for (int order = 2; order <= 4; ++order) {
        SCOPED_TRACE(order);
        PlateFit fit(pins);
        // Run with the tied points alone and again once the lines and the plane are loaded, since
        // the ties must survive the added constraints.
        const auto expectTied = [&] {
            ASSERT_TRUE(fit.Solve(order));
            EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-8);
            for (const auto& [i, first] : {std::pair{10, 9}, {11, 9}, {12, 9}, {14, 13}})
                EXPECT_THAT(fit.Function().Eval(uvs[i]), IsWithin(1e-8, fit.Function().Eval(uvs[first])));
        };
        fit.Load(Own(CreateLXYZCArray(4, &uvs[9])));
        fit.Load(Own(CreateLXYZCArray(2, &uvs[13])));
        expectTied();

        fit.Load(Own(CreateLScalarCArray(&uvs[0], 3, points, lines[0], 0, 0)));
        fit.Load(Own(CreateLScalarCArray(&uvs[3], 3, points, lines[1], 0, 0)));
        fit.Load(Own(CreateLScalarCArrayWithPlane(&uvs[6], 3, points, plane, 0, 0)));
        // The 15 equals the number of uvs in use: 4 + 2 tied points and 3 + 3 + 3 on the lines and
        // the plane.
        EXPECT_EQ(fit->GetNumberOfConstraints(), 25 + 15);
        expectTied();
        for (int i = 0; i < 9; ++i) {
            // i % 3 picks the point and i / 3 the line: i = 4 is points[1] on lines[1], and from 6
            // on the plane takes over.
            const KIVMathPoint moved = points[i % 3] + fit.Function().Eval(uvs[i]);
            EXPECT_LT(i < 6 ? lines[i / 3].DistanceTo(moved) : plane.DistanceTo(moved), 1e-8) << i;
        }
    }
}

TEST(PlateLinear, RegularCombinationsEqualTheirPinpoints) {
    const PlatePins all = WavePins(JitteredUVGrid(9), 1);
    // The 27 pinpoints are split into 20 plain ones, five for the matrix and two for the grid.
    const PlatePins plain(all.begin(), all.end() - 7), mixed(all.end() - 7, all.end() - 2),
        last(all.end() - 2, all.end());
    Random random;
    // Five independent combinations of five pinpoints fix each of them, and so do six scalar rows
    // for two pinpoints of three coordinates. The combined system therefore has the same solution
    // as the 27 plain pinpoints.
    KIVMathMxNFullMatrix matrix(5, 5);
    for (int i = 0; i < 25; ++i) matrix.SetCoef(i / 5, i % 5, random.Uniform(-1, 1));
    KIVMathGridOfPoints grid(6, 2);
    for (int i = 0; i < 12; ++i) grid.SetPoint(KIVMathPoint(random.Vector()), i / 2, i % 2);

    // The elements are set after Load, so the solver has to count its centres again.
    const auto lxyz = Own(CreateLXYZCArray(1));
    const auto lsc = Own(CreateLScalarCArray(1));
    const auto pins = PinArray(plain);
    PlateFit combined, direct(all);
    combined.Load(lsc);
    combined.Load(lxyz);
    combined.Load(pins);
    // Both linear arrays still have an element without pinpoints. The LXYZ one is reported first
    // although it was loaded second; the LScalar one has its own message, spaced differently,
    // which shows up once the other is complete.
    EXPECT_THAT([&] { combined.Solve(3); }, FailsAssertion("NULL!=PPCA"));
    // Two pinpoints cannot go with a matrix of five columns.
    lxyz->SetConstraint(0, PinArray(last).Get(), matrix);
    EXPECT_THAT([&] { combined.Solve(3); }, FailsAssertion("coefficients.GetNbColumns() == nbPinpoints"));
    lxyz->SetConstraint(0, PinArray(mixed).Get(), matrix);
    EXPECT_THAT([&] { combined.Solve(3); }, FailsAssertion("NULL != PPCA"));
    lsc->SetConstraint(0, PinArray(last).Get(), grid);

    ASSERT_TRUE(combined.Solve(3) && direct.Solve(3));
    EXPECT_LT(WorstGap(combined.Function(), direct.Function(), JitteredUVGrid(49, 2)), 1e-9);

    // The solver reads the value through the shared array, so the second solve must pick it up
    // while the combined pinpoints keep theirs.
    pins->SetValue(0, {1, 2, 3});
    combined->SolveTIAgain();
    EXPECT_THAT(combined.Function().Eval(plain[0].Pnt2d()), IsWithin(1e-9, KIVMathVector(1, 2, 3)));
    EXPECT_LT(WorstMiss(combined.Function(), mixed), 1e-9);
}

TEST(PlateLinear, SampledCurveTakesHatWeights) {
    const auto pins = PinArray(WavePins(JitteredUVGrid(4)));
    const auto sampled = Own(CreateSampledCurveConstraint(pins.Get(), 2));
    KIVMathMxNFullMatrix* matrix = nullptr;
    ASSERT_EQ(sampled->GetMatrix(0, matrix), 0);
    // Pinpoint j stands at 0.6 j, and row i weighs it by 1 - |0.6 j - i|, cut off at 0. Pinpoint 2
    // stands at 1.2, so row 0 gives it 0 and row 1 gives it 0.8.
    EXPECT_THAT(std::vector(matrix->GetCoefficients(), matrix->GetCoefficients() + 8),
                testing::Pointwise(testing::DoubleNear(1e-15), {1.0, 0.4, 0.0, 0.0, 0.0, 0.6, 0.8, 0.2}));
    EXPECT_EQ(kiv::PinpointsOf(*sampled, 0), pins.Get());
    EXPECT_EQ(Read(sampled, &KIVIMathPlateLXYZCArray::GetStructureCounter), 1);

    // A negative number of rows is refused, and so is one above the four pinpoints.
    for (const int nOut : {-1, 5}) EXPECT_THROW(CreateSampledCurveConstraint(pins.Get(), nOut), KIVStandard_Error);
    EXPECT_EQ(kiv::PinpointsOf(*Own(CreateSampledCurveConstraint(nullptr, 3)), 0), nullptr);
}

TEST(PlateLinear, BuildersRefuseMissingPoints) {
    const KIVMathPoint2D uv;
    const KIVMathPoint point;
    EXPECT_EQ(CreateLXYZCArray(0, &uv), nullptr);
    EXPECT_EQ(CreateLScalarCArray(nullptr, 1, &point, {}, 0, 0), nullptr);
    EXPECT_EQ(CreateLScalarCArrayWithPlane(&uv, 1, nullptr, {}, 0, 0), nullptr);
    KIVMathGridOfPoints* grid = nullptr;
    // A count of 0 with valid pointers gives an array without elements here, not null as for
    // CreateLXYZCArray, and asking for element 0 returns the code 666.
    EXPECT_EQ(Own(CreateLScalarCArray(&uv, 0, &point, {}, 0, 0))->GetCoefficients(0, grid), 666);
}

// One coordinate of PlateWave as a function of x and y, so that three of them form the surface
// whose values and derivatives WavePins takes.
class WaveCoordinate : public KIVMathFunctionXY {
public:
    explicit WaveCoordinate(int axis) : _axis(axis) {}
    double Eval(double x, double y) const override { return EvalDeriv(x, y, 0, 0); }

private:
    double EvalDeriv(double x, double y, int i, int j) const override { return PlateWave({x, y}, i, j)[_axis]; }

    int _axis;
};

TEST(PlateTranslation, AddsTheDerivativesOfASurface) {
    const WaveCoordinate fx(0), fy(1), fz(2);
    const KIVMathPoint origin(1, 2, 3);
    const auto translate = [&](const auto& array) {
        return Own(TranslateConstraint(&fx, &fy, &fz, origin, array.Get()));
    };
    // Orders up to 3 at one point give 1 + 2 + 3 + 4 = 10 pinpoints, the value first.
    const PlatePins pins = WavePins({{0.3, 0.8}}, 3);
    // Translating adds the surface's derivative of the same orders to each pinpoint. The surface
    // is the wave itself, so each value doubles, and the origin is subtracted from the value at
    // index 0 alone since it drops out of derivatives.
    const auto expectDoubled = [&](const KIVIMathPlatePPCArray* array) {
        const PlatePins moved = kiv::ReadPinpoints(array);
        ASSERT_EQ(moved.size(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_THAT(moved[i].Value(), IsWithin(1e-14, 2 * pins[i].Value() - origin.AsVector() * (i == 0))) << i;
    };

    const auto array = PinArray(pins);
    const auto lxyz = Own(CreateLXYZCArray(1));
    const auto lsc = Own(CreateLScalarCArray(1));
    // An element that was never set has neither matrix nor grid, and translating it is an
    // assertion failure rather than an empty result.
    EXPECT_THAT([&] { translate(lxyz); }, FailsAssertion("NULL != MAT"));
    EXPECT_THAT([&] { translate(lsc); }, FailsAssertion("NULL != Grid"));
    lxyz->SetConstraint(0, array.Get(), KIVMathMxNFullMatrix(2, 10, 0.5));
    lsc->SetConstraint(0, array.Get(), KIVMathGridOfPoints(3, 10));
    expectDoubled(translate(array).Get());
    expectDoubled(kiv::PinpointsOf(*translate(lsc), 0));
    const auto movedLxyz = translate(lxyz);
    expectDoubled(kiv::PinpointsOf(*movedLxyz, 0));
    KIVMathMxNFullMatrix* matrix = nullptr;
    movedLxyz->GetMatrix(0, matrix);
    // The weights pass through unchanged; the translation touches the pinpoints.
    EXPECT_EQ(matrix->GetCoef(1, 9), 0.5);

    EXPECT_FALSE(translate(KIVRef<KIVIMathPlatePPCArray>()));
    EXPECT_THAT([&] { TranslateConstraint(&fx, nullptr, &fz, origin, lsc.Get()); },
                FailsAssertion("(iFx && iFy && iFz)"));
    for (const int idv : {-1, 2}) {
        // The LXYZ array refers to this same array, so it meets the changed pinpoint. A negative
        // order is refused, and so is 2 + 2 = 4, one above the total that worked before.
        array->SetPPC(4, {{}, {}, 2, idv});
        EXPECT_THAT([&] { translate(lxyz); }, ThrowsInputError(KIVMathInputError::kOutOfRange));
    }
}

} // namespace
