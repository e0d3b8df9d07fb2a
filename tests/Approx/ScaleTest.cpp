#include "ApproxTesting.h"
#include "KIVMathApproxTypes.h"
#include "TraceCapture.h"

using namespace support;

namespace {

constexpr double kCurveTolerance = 1e-6;
constexpr double kSurfaceTolerance = 1e-8;
constexpr double kCriterionTolerance = 1e-6;
constexpr int kCriterionSide = 21;
constexpr int kMaxPieces = 16;
constexpr int kSide = 41; // of the grid of samples on a surface; a curve has as many samples

/// What a run gave, brought back to the frame of the function before it was scaled.
struct Unscaled {
    int code = 0;
    int nbPieces = 0;
    std::vector<double> knots; // U, then V
    std::vector<KIVMathVector> samples;
    double reported = 0;
    double measured = 0;
    double criterion = 0; // its largest error
};

Unscaled Refusal(int code) {
    Unscaled refusal;
    refusal.code = code;
    return refusal;
}

std::vector<double> Divided(std::vector<double> values, double scale) {
    for (double& value : values) value /= scale;
    return values;
}

double MaxDistance(const std::vector<KIVMathVector>& a, const std::vector<KIVMathVector>& b) {
    double worst = 0;
    for (std::size_t k = 0; k < a.size(); ++k) worst = Worst(worst, (a[k] - b[k]).Norm());
    return worst;
}

/// The helix times the scale, and one of its coordinates times an amplitude.
CurveFunction ScaledHelix(double scale, int axis = 0, double amplitude = 1) {
    const CurveFunction helix = Helix();
    return {0, 1, [=](double t, int order, double* values) {
                helix.formula(t, order, values);
                values[axis] *= amplitude;
                for (int d = 0; d < 3; ++d) values[d] *= scale;
            }};
}

SurfaceFunction ScaledTorus(double scale, int axis = 0, double amplitude = 1) {
    const SurfaceFunction torus = Torus();
    return {torus.u, torus.v, [=](double u, double v, int i, int j) {
                KIVMathVector point = torus.formula(u, v, i, j);
                point[axis] *= amplitude;
                return scale * point;
            }};
}

/// On [0, 6], with the tolerance scaled too.
Unscaled ApproximateHelix(double scale, int axis, double amplitude) {
    CurveFunction function = ScaledHelix(scale, axis, amplitude);
    const std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX({0, 6}, &function));
    approx->SetTolerance(3, 1, kCurveTolerance * scale);
    const int code = approx->Perform();
    EXPECT_EQ(approx->IsDone(), code == 0);
    if (code != 0) return Refusal(code);

    SplineCurve curve = ReadCurve(*approx, 3, 1, kMaxPieces);
    curve.poles = Divided(curve.poles, scale);
    std::vector<KIVMathVector> samples;
    for (int i = 0; i < kSide * kSide; ++i) samples.push_back(curve.At(std::lerp(0.0, 6.0, i / (kSide * kSide - 1.0))));
    return {code,
            NbSpans(curve),
            curve.knots,
            samples,
            approx->GetMaxError(3, 1) / scale,
            MaxDistance(curve, ScaledHelix(1, axis, amplitude))};
}

Unscaled ApproximateTorus(double scale, int axis, double amplitude, bool hasCriterion) {
    SurfaceFunction function = ScaledTorus(scale, axis, amplitude);
    const auto criterion = GridCriterion(function, kCriterionSide, kCriterionTolerance * scale, 0, kCutThroughPatch);
    const auto approx = Approximator(function, kSurfaceTolerance * scale, kMaxPieces);
    if (hasCriterion) approx->SetCriterion(criterion.get());
    const int code = approx->Perform();
    EXPECT_EQ(approx->IsDone(), code == 0);
    if (code != 0) return Refusal(code);

    SplineSurface surface = ReadSurface(*approx, kMaxPieces);
    surface.poles = Divided(surface.poles, scale);
    std::vector<double> knots = surface.u.knots;
    knots.insert(knots.end(), surface.v.knots.begin(), surface.v.knots.end());
    std::vector<KIVMathVector> samples;
    for (const KIVMathPoint2D& uv : ParameterGrid(function, kSide)) samples.push_back(surface.At(uv.x, uv.y));
    return {code,
            NbPatches(surface),
            knots,
            samples,
            approx->GetMaxError(3, 1) / scale,
            MaxDistance(surface, ScaledTorus(1, axis, amplitude)),
            approx->GetCriterionMaxError(3, 1) / scale};
}

Unscaled ApproximateTorus(double scale, int axis, double amplitude) {
    return ApproximateTorus(scale, axis, amplitude, false);
}

/// With points of the torus as a criterion.
Unscaled ApproximateTorusWithCriterion(double scale, int axis, double amplitude) {
    return ApproximateTorus(scale, axis, amplitude, true);
}

// The errors are sums of squares, so lengths of 1e-170 or 1e300 are where they would underflow or overflow; such a
// function comes out as the unscaled one does, scaled. A function whose values reach 1e308 gives a code and a trace.
TEST(Approximators, GiveTheScaledResultOfAScaledFunctionOrRefuseIt) {
    using Approximate = Unscaled (*)(double scale, int axis, double amplitude);
    // With the share of the largest coordinate that the headers give for rounding.
    const std::tuple<const char*, Approximate, double> functions[] = {
        {"helix", ApproximateHelix, 1e-13},
        {"torus", ApproximateTorus, 2e-12},
        {"torus with a criterion", ApproximateTorusWithCriterion, 2e-12},
    };
    for (const auto& [name, approximate, rounding] : functions) {
        const Unscaled unit = approximate(1, 0, 1);
        ASSERT_EQ(unit.code, 0) << name;
        double largest = 0;
        for (const KIVMathVector& sample : unit.samples)
            for (int axis = 0; axis < 3; ++axis) largest = std::max(largest, std::abs(sample[axis]));
        for (const double scale : {1e150, 1e300, 1e-170, 1e-200, 1e-300}) {
            SCOPED_TRACE(testing::Message() << name << " times " << scale);
            const Unscaled scaled = approximate(scale, 0, 1);
            ASSERT_EQ(scaled.code, 0);
            EXPECT_EQ(scaled.nbPieces, unit.nbPieces);
            EXPECT_EQ(scaled.knots, unit.knots);
            EXPECT_LE(MaxDistance(scaled.samples, unit.samples), rounding * largest);
            // The torus's last terms are below the smallest normal number at 1e-300, and lose digits.
            EXPECT_NEAR(scaled.reported, unit.reported, 1e-4 * unit.reported);
            EXPECT_LE(scaled.measured, 1.05 * scaled.reported + 1e-12);
            EXPECT_NEAR(scaled.criterion, unit.criterion, rounding * largest);
        }
    }

    const struct {
        const char* name;
        Approximate approximate;
        int axis;
        const char* trace;
    } overflowing[] = {
        {"helix, x times 1e308", ApproximateHelix, 0, "Approx Not Done"},
        {"torus, x times 1e308", ApproximateTorus, 0, "The function is not finite"}, // as values of 4e308
        {"torus, z times 1e308", ApproximateTorus, 2, "The patches make no surface"},
    };
    for (const auto& [name, approximate, axis, trace] : overflowing) {
        TraceCapture traces;
        EXPECT_EQ(approximate(1, axis, 1e308).code, 1) << name;
        EXPECT_TRUE(traces.Contains(trace)) << name;
    }
}

} // namespace
