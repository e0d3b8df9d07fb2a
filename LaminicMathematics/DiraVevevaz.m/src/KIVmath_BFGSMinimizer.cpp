/*
 * Minimises a function of several variables by the BFGS method. Each iteration searches along a
 * direction, tests whether the value has settled, and otherwise evaluates the gradient anew and
 * corrects an estimate of the inverse Hessian, from which the next direction follows. SearchLine
 * turns the direction into the step actually taken, and the correction depends on that.
 * _previousMinimum must hold the value at the start of the search, for both the first trial and
 * the convergence test.
 */
#include "KIVmath_BFGSMinimizer.h"

#include "KIVmath_BrentMinimizer.h"
#include "KIVmath_DirectionalFunction.h"
#include "KIVmath_Matrix.h"
#include "KIVmath_MinimumBracket.h"

#include <cmath>

namespace {

// The first trial of a line search aims at this share of the value, but moves no farther than kMaxFirstMove.
constexpr double kExpectedDecrease = 0.7;
constexpr double kMaxFirstMove = 0.015;

constexpr double kLineTolerance = 0.001;
constexpr double kLineEpsilon = 1e-8;
constexpr int kMaxLineIterations = 100;

KIVmath_Matrix Identity(int n) {
    KIVmath_Matrix identity(1, n, 1, n, 0.0);
    for (int i = 1; i <= n; ++i) identity(i, i) = 1;
    return identity;
}

void UpdateInverseHessian(KIVmath_Matrix& inverse, const KIVmath_Vector& step, const KIVmath_Vector& gradientChange) {
    // After the update the matrix maps gradientChange to step, as the true inverse does for a
    // quadratic function. In one dimension, inverse 1, step 2 and change 4 give 1 + 4 / 8 - 16 /
    // 16 + 0 = 0.5, which is 2 / 4.
    const KIVmath_Vector image = inverse * gradientChange;
    const double curvature = gradientChange * image;
    const double stepWeight = 1 / (gradientChange * step), imageWeight = 1 / curvature;
    const KIVmath_Vector gap = step * stepWeight - image * imageWeight;

    const auto s = step.Items(), h = image.Items(), u = gap.Items();
    for (int i = 0; i < step.Length(); ++i) {
        const auto row = inverse.RowItems(i + 1);
        const double a = stepWeight * s[i], b = imageWeight * h[i], c = curvature * u[i];
        for (std::size_t j = 0; j < row.size(); ++j) row[j] += a * s[j] - b * h[j] + c * u[j];
    }
}

} // namespace

KIVmath_BFGSMinimizer::KIVmath_BFGSMinimizer(const KIVmath_FunctionWithGradient& function, double tolerance,
                                             int nbIterations, double zeps)
    : _location(1, function.NbVariables(), 0.0), _gradient(1, function.NbVariables(), 0.0), _tolerance(tolerance),
      _zeps(zeps), _maxIterations(nbIterations) {}

void KIVmath_BFGSMinimizer::Perform(KIVmath_FunctionWithGradient& function, const KIVmath_Vector& startingPoint) {
    _location = startingPoint;
    _status = Iterate(function);
}

KIVmath_BFGSMinimizer::Status KIVmath_BFGSMinimizer::Iterate(KIVmath_FunctionWithGradient& function) {
    if (!function.Values(_location, _minimum, _gradient)) return kEvaluationFailed;
    _previousMinimum = _minimum;
    KIVmath_Matrix inverseHessian = Identity(_location.Length());
    // With the identity as the first estimate, the search starts along the steepest descent.
    KIVmath_Vector direction = -_gradient;

    for (int iteration = 1; iteration <= _maxIterations; ++iteration) {
        if (!SearchLine(function, direction)) return kLineSearchFailed;
        if (IsConverged(function)) return kConverged;
        // Leaves before an evaluation and an update that no further search would use.
        if (iteration == _maxIterations) break;

        _previousMinimum = _minimum;
        const KIVmath_Vector oldGradient = _gradient;
        if (!function.Values(_location, _minimum, _gradient)) return kEvaluationFailed;
        UpdateInverseHessian(inverseHessian, direction, _gradient - oldGradient);
        direction = -(inverseHessian * _gradient);
    }
    return kTooManyIterations;
}

bool KIVmath_BFGSMinimizer::SearchLine(KIVmath_FunctionWithGradient& function, KIVmath_Vector& direction) {
    KIVmath_DirectionalFunction line(function, _location, direction);
    const double slope = _gradient * direction;
    KIVmath_Probe trial{1.0};
    // For value 10, slope -4 and a direction of length 2 the shares are 1.75 and 0.0075, so the
    // trial is 0.0075. It only starts the bracketing; the length of the step comes from Brent's
    // result.
    if (slope != 0) trial.x = std::min(-kExpectedDecrease * _previousMinimum / slope, kMaxFirstMove / direction.Norm());
    if (!line.Value(trial.x, trial.f)) return false;

    const KIVmath_MinimumBracket bracket(line, 0, trial.x, _previousMinimum, trial.f);
    if (!bracket.IsDone()) return false;
    KIVmath_Probe a, b, c;
    bracket.Abscissas(a.x, b.x, c.x);
    bracket.FunctionValues(a.f, b.f, c.f);

    KIVmath_BrentMinimizer brent(kLineTolerance, b.f, kMaxLineIterations, kLineEpsilon);
    brent.Perform(line, a.x, b.x, c.x);
    if (!brent.IsDone()) return false;
    _minimum = brent.Minimum();
    // Scaled first, so that the same vector moves the location and later serves as the step in
    // UpdateInverseHessian. A failed search returns before this and leaves the location where it
    // was.
    direction *= brent.Location();
    _location += direction;
    return true;
}

bool KIVmath_BFGSMinimizer::IsConverged(const KIVmath_FunctionWithGradient&) const {
    // The change is compared with the mean size of the two values: 10 and 9.996 pass at tolerance
    // 0.001, as 0.008 is below 0.019996. A positive _zeps keeps the test attainable when both are
    // close to 0.
    return 2 * std::abs(_minimum - _previousMinimum) <=
           _tolerance * (std::abs(_previousMinimum) + std::abs(_minimum) + _zeps);
}
