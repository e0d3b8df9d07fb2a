#include "KIVMathMinimizeRN.h"

#include "KIVError.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "VectorKernels.h"

#include <optional>

using kiv::Dot;

namespace {

constexpr int kMaxIterations = 1000;
constexpr int kMaxHalvings = 100;
constexpr double kSufficientDecrease = 1e-4; // Armijo's share of the decrease that the slope promises
constexpr double kValueNoise = 1e-10;        // relative: a smaller change of the value may be rounding
constexpr double kRoundingStep = 1e-15;      // relative to the point
constexpr double kSmallStep = 1e-7;          // the root of the rounding level: the value cannot see a smaller one
constexpr double kFaceMargin = 1e-12;        // relative to the bound
constexpr double kMinPivot = 1e-15;          // of a matrix with a unit diagonal
constexpr double kMinCurvature = 0.2;        // Powell's damping of the BFGS update

using Vector = std::vector<double>;
using Matrix = KIVMathNxNFullSymMatrix;

/// a + factor b.
Vector Sum(Vector a, double factor, const Vector& b) {
    kiv::AddScaled(b.data(), factor, a.data(), std::ssize(a));
    return a;
}

/// The length in which each variable counts by its own curvature, so that units drop out.
double Length(const Vector& v, const Matrix& curvature) {
    double sum = 0;
    for (int i = 0; i < curvature.GetSize(); ++i) sum += std::abs(curvature.GetCoef(i, i)) * v[i] * v[i];
    return std::sqrt(sum);
}

/// Solves H step = -gradient over the free variables, H being shifted until it is positive definite there. The shift,
/// a share of each diagonal term, stays in `curvature`. Nothing when the data are not finite.
std::optional<Vector> SolveShifted(Matrix& curvature, const Vector& gradient, const std::vector<int>& free) {
    const int m = static_cast<int>(free.size());
    Vector unit(m), rhs(m), step(gradient.size());
    Matrix scaled(m), factor;
    for (int i = 0; i < m; ++i) {
        const double diagonal = std::abs(curvature.GetCoef(free[i], free[i]));
        unit[i] = std::isnormal(diagonal) ? std::sqrt(diagonal) : 1;
        rhs[i] = -gradient[free[i]] / unit[i];
        for (int j = 0; j <= i; ++j) scaled.SetCoef(i, j, curvature.GetCoef(free[i], free[j]) / unit[i] / unit[j]);
    }
    if (!std::isfinite(scaled.Norm())) return std::nullopt;

    const auto factorise = [&](double shift) {
        Matrix shifted = scaled;
        for (int i = 0; i < m; ++i) shifted.SetCoef(i, i, scaled.GetCoef(i, i) + shift);
        return shifted.Cholesky(factor, kMinPivot) == 0;
    };
    double shift = 0;
    if (!factorise(shift)) {
        for (shift = kMinPivot; !factorise(shift);) shift *= 4;
        factorise(shift *= 2); // the first shift that works may leave the matrix nearly singular
    }
    scaled.SolveCholesky(rhs.data(), nullptr, factor);
    for (int i = 0; i < m; ++i) {
        step[free[i]] = rhs[i] / unit[i];
        curvature.SetCoef(free[i], free[i], curvature.GetCoef(free[i], free[i]) + shift * unit[i] * unit[i]);
    }
    return kiv::AllFinite(step) ? std::optional(step) : std::nullopt;
}

/// The BFGS update for a move and the change of gradient that it caused, damped to stay positive definite.
void UpdateCurvature(Matrix& curvature, const Vector& move, Vector change) {
    Vector predicted(move.size());
    curvature.Multiply(move.data(), predicted.data());
    const double expected = Dot(move, predicted), found = Dot(move, change);
    if (!(expected > 0)) return;
    if (found < kMinCurvature * expected)
        change = Sum(predicted, (1 - kMinCurvature) * expected / (expected - found), Sum(change, -1, predicted));
    const double damped = Dot(move, change);
    for (int i = 0; i < curvature.GetSize(); ++i) {
        for (int j = 0; j <= i; ++j)
            curvature.GetRow(i)[j] += change[i] / damped * change[j] - predicted[i] / expected * predicted[j];
    }
}

enum class Method { Newton, BFGS };

/// One minimisation. The two methods differ in where the curvature comes from.
class Descent {
public:
    Descent(const KIVMathFunctionRN& function, const KIVMathIntervalND& box, Method method)
        : _function(function), _box(box), _method(method), _size(function.GetNbVariables()) {
        KIV_ASSERT(std::ssize(box) == _size);
    }

    int Run(double* x) {
        _point = Evaluate(IntoBox(Vector(x, x + _size)));
        const bool converged = std::isfinite(_point.value) && Iterate();
        std::copy(_point.x.begin(), _point.x.end(), x);
        return converged ? 0 : 1;
    }

private:
    struct Point {
        Vector x;
        double value = 0;
        Vector gradient;
    };

    bool Iterate() {
        Matrix curvature;
        bool exact = true;
        for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
            if (exact) curvature = Hessian(_point.x);
            const std::optional<Vector> step = Step(_point, curvature);
            const std::optional<Point> next = step ? Advance(*step, curvature) : std::nullopt;
            if (!next && exact) return step && IsNegligible(*step, curvature);

            exact = !next || _method == Method::Newton;
            if (!exact)
                UpdateCurvature(curvature, Sum(next->x, -1, _point.x), Sum(next->gradient, -1, _point.gradient));
            if (next) _point = *next;
        }
        return false;
    }

    /// A better point along the step, if there is one.
    std::optional<Point> Advance(const Vector& step, Matrix& curvature) const {
        if (Length(step, curvature) <= kRoundingStep * Length(_point.x, curvature)) return std::nullopt;
        return IsBelowNoise(step) ? Polish(step, curvature) : Search(step);
    }

    bool IsBelowNoise(const Vector& step) const {
        return -Dot(_point.gradient, step) <= kValueNoise * std::abs(_point.value);
    }

    /// Whether a step that led nowhere was too small to show.
    bool IsNegligible(const Vector& step, const Matrix& curvature) const {
        return IsBelowNoise(step) || Length(step, curvature) <= kSmallStep * Length(_point.x, curvature);
    }

    /// Close to the minimum only the gradient still tells a better point: the next step must promise much less.
    std::optional<Point> Polish(const Vector& step, Matrix& curvature) const {
        Point trial = Evaluate(IntoBox(Sum(_point.x, 1, step)));
        if (!(trial.value <= _point.value + kValueNoise * std::abs(_point.value))) return std::nullopt;
        const std::optional<Vector> next = Step(trial, curvature);
        if (next && -Dot(trial.gradient, *next) < -0.5 * Dot(_point.gradient, step)) return trial;
        return std::nullopt;
    }

    /// Backtracks along the step, bent by the box. The first face is never skipped, or it would never be reached.
    std::optional<Point> Search(const Vector& step) const {
        const double toFace = FractionToFace(step);
        double fraction = 1;
        for (int halving = 0; halving < kMaxHalvings; ++halving) {
            Point trial = Evaluate(IntoBox(Sum(_point.x, fraction, step)));
            if (trial.x == _point.x) break;
            const double slope = std::min(Dot(_point.gradient, Sum(trial.x, -1, _point.x)), 0.0);
            const double goal = _point.value + kSufficientDecrease * slope;
            if (!(trial.value < goal) && _method == Method::Newton) trial = Corrected(trial);
            if (trial.value < goal && std::isfinite(trial.value)) return trial;
            fraction = fraction > toFace ? std::max(fraction / 2, toFace) : fraction / 2;
        }
        return std::nullopt;
    }

    /// A straight step climbs the wall of a narrow curved valley, such as a penalty term makes; a second one comes back
    /// down. Without it the steps would have to be tiny.
    Point Corrected(const Point& trial) const {
        Matrix curvature = Hessian(trial.x);
        const std::optional<Vector> step = Step(trial, curvature);
        return step ? Evaluate(IntoBox(Sum(trial.x, 1, *step))) : trial;
    }

    /// The step of the quadratic model. Variables that the gradient presses against a face stay there.
    std::optional<Vector> Step(const Point& point, Matrix& curvature) const {
        if (!kiv::AllFinite(point.gradient)) return std::nullopt;
        std::vector<int> free;
        for (int i = 0; i < _size; ++i) {
            const double face = point.gradient[i] > 0 ? _box[i].low : _box[i].high;
            if (std::abs(point.x[i] - face) > kFaceMargin * std::abs(face)) free.push_back(i);
        }
        return free.empty() ? Vector(_size) : SolveShifted(curvature, point.gradient, free);
    }

    /// The fraction of the step that just passes the first face ahead; at most 1.
    double FractionToFace(const Vector& step) const {
        double first = 1;
        for (int i = 0; i < _size; ++i) {
            if (step[i] == 0) continue;
            const double fraction = ((step[i] < 0 ? _box[i].low : _box[i].high) - _point.x[i]) / step[i];
            if (fraction > 0) first = std::min(first, fraction * (1 + kFaceMargin));
        }
        return first;
    }

    Vector IntoBox(Vector x) const {
        for (int i = 0; i < _size; ++i) x[i] = std::clamp(x[i], _box[i].low, _box[i].high);
        return x;
    }

    Point Evaluate(Vector x) const {
        Point point{std::move(x), 0, Vector(_size)};
        _function.Eval(point.x.data(), KIVMathFunctionRN::kValue | KIVMathFunctionRN::kGradient, &point.value,
                       point.gradient.data(), nullptr);
        return point;
    }

    Matrix Hessian(const Vector& x) const {
        Vector full(x.size() * x.size());
        _function.Eval(x.data(), KIVMathFunctionRN::kHessian, nullptr, nullptr, full.data());
        Matrix hessian(_size);
        for (int i = 0; i < _size; ++i) std::copy_n(&full[i * x.size()], i + 1, hessian.GetRow(i));
        return hessian;
    }

    const KIVMathFunctionRN& _function;
    const KIVMathIntervalND& _box;
    Method _method;
    int _size;
    Point _point;
};

} // namespace

int KIVMathMinimizeRN::MinimizeNewton(double* x, const KIVMathIntervalND& box) const {
    return Descent(_function, box, Method::Newton).Run(x);
}

int KIVMathMinimizeRN::MinimizeBFGS(double* x, const KIVMathIntervalND& box) const {
    return Descent(_function, box, Method::BFGS).Run(x);
}
