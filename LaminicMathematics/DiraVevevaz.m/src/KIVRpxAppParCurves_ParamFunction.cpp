/*
 * Turns a least-squares fit into a function for a minimiser: sample parameters go in, and the
 * remaining squared error and its gradient come out. Value, Gradient and Values all go through
 * Evaluate, which clamps the parameters, refits the poles and stores the results together once the
 * fit has succeeded. A failed fit leaves the value and gradient of the last good one in place.
 */
#include "KIVRpxAppParCurves_ParamFunction.h"

#include <cmath>

namespace {

/// Whether a variable lies beyond an end of the curves, or on one and would have to leave it to lower the value.
bool IsHeldAtAnEnd(double u, double slope, const KIVMathInterval& domain) {
    return !domain.IsContaining(u) || (u == domain.low && slope > 0) || (u == domain.high && slope < 0);
}

} // namespace

KIVRpxAppParCurves_ParamFunction::KIVRpxAppParCurves_ParamFunction(const KIVRpxAppDef_MultiLine& line, int firstPoint,
                                                                   int lastPoint, const Couples& constraints,
                                                                   const KIVmath_Vector& parameters,
                                                                   const KIVTColStd_Array1OfReal& knots,
                                                                   const KIVTColStd_Array1OfInteger& mults, int nbPoles)
    : _constraints(constraints, firstPoint, lastPoint), _parameters(parameters), _gradient(firstPoint, lastPoint, 0.0),
      _leastSquares(line, knots, mults, firstPoint, lastPoint, _constraints.first, _constraints.last, nbPoles) {}

bool KIVRpxAppParCurves_ParamFunction::Value(const KIVmath_Vector& x, double& f) {
    // Reset before the fit, so that after a failure the errors read kUnsolved and f keeps what the
    // caller had in it.
    _maxError3d = _maxError2d = kUnsolved;
    Evaluate(x, false);
    if (_isSolved) f = _value;
    return _isSolved;
}

bool KIVRpxAppParCurves_ParamFunction::Gradient(const KIVmath_Vector& x, KIVmath_Vector& g) {
    double unused = 0;
    return Values(x, unused, g);
}

bool KIVRpxAppParCurves_ParamFunction::Values(const KIVmath_Vector& x, double& f, KIVmath_Vector& g) {
    Evaluate(x, true);
    f = _value;
    g = _gradient;
    return true;
}

void KIVRpxAppParCurves_ParamFunction::Evaluate(const KIVmath_Vector& x, bool withGradient) {
    const KIVMathInterval domain = _leastSquares.Domain();
    _parameters = x;
    for (double& u : _parameters.Items()) u = std::clamp(u, domain.low, domain.high);
    _isSolved = false;
    _leastSquares.Perform(_parameters, _firstLambda, _lastLambda);
    if (!_leastSquares.IsDone()) return;
    _constraints.ResolveInterior();

    // Filled as copies, so that the return on a non-finite value leaves the stored results whole.
    KIVmath_Vector gradient = _gradient;
    double value = 0, maxError3d = 0, maxError2d = 0;
    if (withGradient)
        _leastSquares.ErrorsAndGradient(gradient, value, maxError3d, maxError2d);
    else
        _leastSquares.Errors(value, maxError3d, maxError2d);
    if (!std::isfinite(value)) return;

    // The test takes x, not the clamped parameters: beyond an end the clamped value no longer
    // changes, so the slope there must be 0. On [0, 1], x = 1.2 gives 0, and so does x = 1 with
    // slope -3, but x = 1 with slope 3 keeps it.
    for (int k = 0; k < gradient.Length(); ++k)
        if (IsHeldAtAnEnd(x.Items()[k], gradient.Items()[k], domain)) gradient.Items()[k] = 0;

    _isSolved = true;
    _value = value;
    _gradient = gradient;
    _maxError3d = maxError3d;
    _maxError2d = maxError2d;
}
