/*
 * Fits Bezier or B-spline multi-curves to samples while adjusting the parameters of the samples.
 * Each constructor evaluates a parameter function, which solves the least squares for the poles,
 * and supplies a projection that measures how far each sample lies along the tangent. Improve
 * applies those projections once and then runs BFGS if needed. The function object holds the
 * current curve, parameters and errors, so the results must be copied out after its last
 * evaluation.
 */
#include "KIVRpxAppParCurves_GradientFit.h"

#include "KIVmath_BFGSMinimizer.h"

#include <limits>

namespace {

// Below this the tangent is too short to divide by, and the sample keeps its parameter.
constexpr double kMinSquareSpeed = std::numeric_limits<double>::epsilon();
constexpr double kMaxCorrection = 0.05;

/// BFGS that stops once the sum of squares changes by about 1e-6, relatively or absolutely.
class KIVRpxAppParCurves_FitBFGS final : public KIVmath_BFGSMinimizer {
public:
    KIVRpxAppParCurves_FitBFGS(const KIVmath_FunctionWithGradient& function, int nbIterations)
        : KIVmath_BFGSMinimizer(function, 1e-7, nbIterations, 1e-7) {}

private:
    bool IsConverged(const KIVmath_FunctionWithGradient&) const override {
        constexpr double kChange = 1e-6;
        // The last term lets the test succeed when the sum of squares is near zero. Near 1000 a
        // change of about 0.001 is enough to stop; near zero, about 5e-7.
        return 2 * std::abs(Minimum() - PreviousMinimum()) <=
               kChange * (std::abs(PreviousMinimum()) + std::abs(Minimum())) + kChange;
    }
};

// Called for its effect on the function, which then holds the fit at these parameters. False means
// that the least squares had no solution.
bool Evaluate(KIVRpxAppParCurves_ParamFunction& function, const KIVmath_Vector& parameters) {
    double unused = 0;
    return function.Value(parameters, unused);
}

/// One array of points for each curve of a multi-curve.
struct PointsByCurve {
    // Takes copies of the poles, so later evaluations of the function do not change them.
    explicit PointsByCurve(const KIVRpxAppParCurves_MultiCurve& curves) {
        for (int curve = 1; curve <= curves.NbCurves(); ++curve)
            if (curves.Dimension(curve) == 3)
                in3d.push_back(curves.PolesOf<KIVgp_Pnt>(curve));
            else
                in2d.push_back(curves.PolesOf<KIVgp_Pnt2d>(curve));
    }

    /// Calls visit(curve number, array) for each.
    template <class Visitor>
    void ForEach(Visitor visit) {
        // The 3-D curves come first, as in a multi-point, so this count gives the curve's own
        // number: two 3-D curves and one 2-D curve are visited as 1, 2 and 3.
        int curve = 0;
        for (auto& points : in3d) visit(++curve, points);
        for (auto& points : in2d) visit(++curve, points);
    }

    std::vector<KIVTColgp_Array1OfPnt> in3d;
    std::vector<KIVTColgp_Array1OfPnt2d> in2d;
};

/// The sum of `count` poles from `first` on, weighted by a sample's row of a basis.
template <class Result, class Point>
Result Combine(const KIVBoundedArray1<Point>& poles, const KIVmath_Matrix& basis, int sample, int first, int count) {
    Result sum;
    for (int k = first; k < first + count; ++k)
        for (int axis = 0; axis < kiv::kDimension<Point>; ++axis) sum[axis] += basis(sample, k) * poles(k)[axis];
    return sum;
}

} // namespace

KIVRpxAppParCurves_GradientFit::KIVRpxAppParCurves_GradientFit(int firstPoint, int lastPoint, double tol3d,
                                                               double tol2d)
    : _tol3d(tol3d), _tol2d(tol2d), _errors(firstPoint, lastPoint, 0.0) {}

bool KIVRpxAppParCurves_GradientFit::MeetsTolerances(const KIVRpxAppParCurves_ParamFunction& function) const {
    return function.MaxError3d() <= _tol3d && function.MaxError2d() <= _tol2d;
}

void KIVRpxAppParCurves_GradientFit::Improve(KIVRpxAppParCurves_ParamFunction& function,
                                             const std::function<Projection(int)>& project, int nbIterations) const {
    // Read before the evaluation below, which replaces this state.
    const bool wasSolved = function.IsSolved();
    const KIVmath_Vector given = function.NewParameters();
    KIVmath_Vector corrected = given;
    // The first and last samples keep their parameters. All corrections are gathered before the
    // function is evaluated again, because the projections read its current state.
    for (int sample = _errors.Lower() + 1; sample < _errors.Upper(); ++sample) {
        const Projection sums = project(sample);
        // An offset of 0.3 with a square speed of 2 asks for 0.15 and is cut to 0.05.
        if (sums.squareSpeed >= kMinSquareSpeed)
            corrected(sample) += std::clamp(sums.offset / sums.squareSpeed, -kMaxCorrection, kMaxCorrection);
    }
    // Parameters that leave the least squares without a solution are given up for the last that had one.
    if (!Evaluate(function, corrected) && wasSolved) Evaluate(function, given);
    // The solution is tested first, since the negative errors of an unsolved fit would pass the
    // tolerances.
    if (!function.IsSolved() || MeetsTolerances(function) || nbIterations <= 0) return;

    KIVRpxAppParCurves_FitBFGS minimizer(function, nbIterations);
    minimizer.Perform(function, function.NewParameters());
    // The search can end on a trial without a solution, so the function is brought back to the
    // minimizer's location.
    if (!function.IsSolved()) Evaluate(function, minimizer.Location());
}

void KIVRpxAppParCurves_GradientFit::TakeResults(KIVRpxAppParCurves_ParamFunction& function,
                                                 KIVmath_Vector& parameters) {
    parameters = function.NewParameters();
    _isSolved = function.IsSolved();
    // Without a solution the errors per sample stay as they were, zero from construction.
    if (_isSolved)
        for (int sample = _errors.Lower(); sample <= _errors.Upper(); ++sample)
            _errors(sample) = std::ranges::max(function.Distances().RowItems(sample));
    // Averages the largest distance of each sample over the curves, not all the distances.
    _averageError = std::accumulate(_errors.Items().begin(), _errors.Items().end(), 0.0) / _errors.Length();
    _maxError3d = function.MaxError3d();
    _maxError2d = function.MaxError2d();
    _done = MeetsTolerances(function);
}

KIVRpxAppParCurves_BSplineGradientFit::KIVRpxAppParCurves_BSplineGradientFit(
    const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint, const Couples& constraints,
    KIVmath_Vector& parameters, const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults,
    int degree, double tol3d, double tol2d, int nbIterations, double lambda1, double lambda2)
    : KIVRpxAppParCurves_GradientFit(firstPoint, lastPoint, tol3d, tol2d) {
    // Multiplicities 4, 1, 4 at degree 3 give 9 - 3 - 1 = 5 poles.
    const int nbPoles = std::accumulate(mults.begin(), mults.end(), 0) - degree - 1;
    KIVRpxAppParCurves_BSplineParamFunction function(line, firstPoint, lastPoint, constraints, parameters, knots, mults,
                                                     nbPoles);
    function.SetFirstLambda(lambda1);
    function.SetLastLambda(lambda2);

    // An unsolved fit skips the correction too, but its curve and parameters are still taken
    // below.
    if (Evaluate(function, parameters) && !MeetsTolerances(function)) {
        PointsByCurve poles(function.CurveValue());
        const auto project = [&](int sample) {
            Projection sums;
            // At most degree + 1 basis functions are nonzero at a parameter. The stored index
            // counts from 0 and the poles from 1, so at degree 3 an index of 1 selects poles 2 to
            // 5.
            const int first = function.FirstBasisIndexes()(sample) + 1;
            poles.ForEach([&]<class Point>(int curve, const KIVBoundedArray1<Point>& points) {
                sums.Add(line.Sample(sample).PointAs<Point>(curve),
                         Combine<Point>(points, function.BasisValues(), sample, first, degree + 1),
                         Combine<kiv::VectorOf<Point>>(points, function.BasisDerivatives(), sample, first, degree + 1));
            });
            return sums;
        };
        Improve(function, project, nbIterations);
    }
    _curve = function.CurveValue();
    TakeResults(function, parameters);
}

KIVRpxAppParCurves_BezierGradientFit::KIVRpxAppParCurves_BezierGradientFit(
    const KIVRpxAppDef_MultiLine& line, int firstPoint, int lastPoint, const Couples& constraints,
    const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger& mults, KIVmath_Vector& parameters,
    int degree, double tol3d, double tol2d, int nbIterations, double lambda1, double lambda2)
    : KIVRpxAppParCurves_GradientFit(firstPoint, lastPoint, tol3d, tol2d) {
    KIVRpxAppParCurves_BezierParamFunction function(line, firstPoint, lastPoint, constraints, knots, mults, parameters,
                                                    degree, lambda1, lambda2);
    // A line has two poles, and an end that must be passed through fixes its own pole, so no least
    // squares are needed for it.
    const bool isChord =
        degree == 1 && std::min(function.Constraints().first, function.Constraints().last) >= kiv::kPass;
    // Leaves the caller's parameters as they are and the members at their initial values.
    if (!Evaluate(function, parameters) && !isChord) return;

    PointsByCurve caches(function.CurveValue());
    // Turns the poles in place into the polynomial form that CacheD1 reads. Once is enough, as the
    // projections all refer to this first curve.
    caches.ForEach([](int, auto& points) { KIVBSplCLib::BezierCache(points, nullptr, points, nullptr); });
    const auto project = [&](int sample) {
        Projection sums;
        caches.ForEach([&]<class Point>(int curve, const KIVBoundedArray1<Point>& cache) {
            Point onCurve;
            kiv::VectorOf<Point> tangent;
            KIVBSplCLib::CacheD1(function.NewParameters()(sample), degree, 0, 1, cache, nullptr, onCurve, tangent);
            sums.Add(line.Sample(sample).PointAs<Point>(curve), onCurve, tangent);
        });
        return sums;
    };
    Improve(function, project, nbIterations);
    _curve = function.CurveValue();
    TakeResults(function, parameters);
}
