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

/// With points of the torus as a criterion, checked on the patches or, continuous to order 1 only, on the C2 surface.
enum class Check { kNone, kPatches, kC2Surface };

Unscaled ApproximateTorus(double scale, int axis, double amplitude, Check check) {
    SurfaceFunction function = ScaledTorus(scale, axis, amplitude);
    const auto criterion = GridCriterion(function, kCriterionSide, kCriterionTolerance * scale, 0, kCutThroughPatch);
    const auto approx = Approximator(function, kSurfaceTolerance * scale, kMaxPieces);
    if (check != Check::kNone) approx->SetCriterion(criterion.get());
    if (check == Check::kC2Surface) {
        approx->SetContinuity(1, 1);
        approx->SetC2Result();
    }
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
    return ApproximateTorus(scale, axis, amplitude, Check::kNone);
}
Unscaled ApproximateTorusWithCriterion(double scale, int axis, double amplitude) {
    return ApproximateTorus(scale, axis, amplitude, Check::kPatches);
}
Unscaled ApproximateC2TorusWithCriterion(double scale, int axis, double amplitude) {
    return ApproximateTorus(scale, axis, amplitude, Check::kC2Surface);
}

using Approximate = Unscaled (*)(double scale, int axis, double amplitude);

/// Each function with the share of its largest coordinate that the headers give for rounding.
struct Function {
    const char* name;
    Approximate approximate;
    double rounding;
};
const Function kHelix{"helix", ApproximateHelix, 1e-13};
const Function kTorus{"torus", ApproximateTorus, 2e-12};
const Function kTorusWithCriterion{"torus with a criterion", ApproximateTorusWithCriterion, 2e-12};
const Function kC2TorusWithCriterion{"C2 torus with a criterion", ApproximateC2TorusWithCriterion, 2e-12};

// The errors are sums of squares, so lengths of 1e-170 or 1e300 are where they would underflow or overflow; such a
// function comes out as the unscaled one does, scaled, with an error that is not understated. One that the arithmetic
// cannot carry, as an error below the normal range that has lost its digits, gives a code and a trace.
TEST(Approximators, GiveTheScaledResultOfAScaledFunctionOrRefuseIt) {
    const struct {
        Function function;
        double scale;
        int axis; // whose coordinate is multiplied by the amplitude
        double amplitude;
        const char* trace; // null for the unscaled result, scaled
    } rows[] = {
        {kHelix, 1e150, 0, 1, nullptr},
        {kTorus, 1e150, 0, 1, nullptr},
        {kTorusWithCriterion, 1e150, 0, 1, nullptr},
        {kC2TorusWithCriterion, 1e150, 0, 1, nullptr},
        {kHelix, 1e300, 0, 1, nullptr},
        {kTorus, 1e300, 0, 1, nullptr},
        {kTorusWithCriterion, 1e300, 0, 1, nullptr},
        {kC2TorusWithCriterion, 1e300, 0, 1, nullptr},
        {kHelix, 1e-170, 0, 1, nullptr},
        {kTorus, 1e-170, 0, 1, nullptr},
        {kTorusWithCriterion, 1e-170, 0, 1, nullptr},
        {kC2TorusWithCriterion, 1e-170, 0, 1, nullptr},
        {kHelix, 1e-200, 0, 1, nullptr},
        {kTorus, 1e-200, 0, 1, nullptr},
        {kTorusWithCriterion, 1e-200, 0, 1, nullptr},
        {kC2TorusWithCriterion, 1e-200, 0, 1, nullptr},
        {kHelix, 1e-300, 0, 1, nullptr},
        // The torus's errors, of about 1e-309, and the criterion's are below the smallest normal number.
        {kTorus, 1e-300, 0, 1, "The surface or its error is below the normal range"},
        {kTorusWithCriterion, 1e-300, 0, 1, "The surface or its error is below the normal range"},
        {kC2TorusWithCriterion, 1e-300, 0, 1, "The surface or its error is below the normal range"},
        // The function itself is, and its errors round to 0.
        {kHelix, 1e-320, 0, 1, "The curve or its error is below the normal range"},
        {kTorus, 1e-320, 0, 1, "The surface or its error is below the normal range"},
        {kHelix, 1, 0, 1e308, "Approx Not Done"},
        {kTorus, 1, 0, 1e308, "The function is not finite"}, // as values of 4e308
        {kTorus, 1, 2, 1e308, "The patches make no surface"},
        // The criterion's distances to the C2 surface overflow.
        {kC2TorusWithCriterion, 1, 0, 1e300, "The surface or its error is not finite"},
    };
    for (const auto& [function, scale, axis, amplitude, trace] : rows) {
        SCOPED_TRACE(testing::Message() << function.name << " times " << scale << ", coordinate " << axis << " times "
                                        << amplitude);
        TraceCapture traces;
        const Unscaled scaled = function.approximate(scale, axis, amplitude);
        if (trace) {
            EXPECT_EQ(scaled.code, 1);
            EXPECT_TRUE(traces.Contains(trace));
            continue;
        }
        const Unscaled unit = function.approximate(1, axis, amplitude);
        ASSERT_EQ(unit.code, 0);
        ASSERT_EQ(scaled.code, 0);
        double largest = 0;
        for (const KIVMathVector& sample : unit.samples)
            for (int d = 0; d < 3; ++d) largest = std::max(largest, std::abs(sample[d]));
        EXPECT_EQ(scaled.nbPieces, unit.nbPieces);
        EXPECT_EQ(scaled.knots, unit.knots);
        // Each of the two runs may round so far.
        EXPECT_LE(MaxDistance(scaled.samples, unit.samples), 2 * function.rounding * largest);
        EXPECT_NEAR(scaled.reported, unit.reported, 1e-6 * unit.reported);
        EXPECT_LE(scaled.measured, scaled.reported);
        EXPECT_NEAR(scaled.criterion, unit.criterion, 2 * function.rounding * largest);
    }
}

} // namespace
