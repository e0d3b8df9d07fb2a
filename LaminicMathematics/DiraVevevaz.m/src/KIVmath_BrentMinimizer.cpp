/*
 * Shrinks a bracket around a minimum, one evaluation at a time. Perform tests for convergence,
 * takes a parabolic step or else a golden-section one, evaluates the new point and hands it to
 * Narrow. Narrow moves one end of the bracket and ranks the point among the three best, from which
 * ParabolicStep fits the next parabola.
 */
#include "KIVmath_BrentMinimizer.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kGoldenSection = 0.381966;

} // namespace

void KIVmath_BrentMinimizer::Perform(KIVmath_FunctionWithDerivative& function, double ax, double bx, double cx) {
    _low = std::min(ax, cx);
    _high = std::max(ax, cx);
    _best.x = bx;
    // The value at bx came with the constructor. With the three points equal and both steps zero,
    // the first step is a golden section.
    _third = _second = _best;

    double step = 0, stepBeforeLast = 0;
    for (int iteration = 1; iteration <= _maxIterations; ++iteration) {
        _done = IsConverged();
        if (_done) return;

        if (const std::optional<double> parabolic = ParabolicStep(stepBeforeLast)) {
            stepBeforeLast = std::exchange(step, *parabolic);
        } else {
            // Goes into the longer part: in the bracket [0, 3] with the best at 1, the step is
            // 0.381966 * 2.
            stepBeforeLast = (_best.x >= Middle() ? _low : _high) - _best.x;
            step = kGoldenSection * stepBeforeLast;
        }
        KIVmath_Probe probe{_best.x + (std::abs(step) >= Tolerance() ? step : std::copysign(Tolerance(), step))};
        if (!function.Value(probe.x, probe.f)) return;
        Narrow(probe);
    }
}

bool KIVmath_BrentMinimizer::IsConverged() const {
    // Equivalent to the farther end of the bracket lying within twice the tolerance of the best
    // point.
    return std::abs(_best.x - Middle()) <= 2 * Tolerance() - (_high - _low) / 2;
}

double KIVmath_BrentMinimizer::Tolerance() const {
    return std::abs(_best.x) * _tolX + _zeps;
}

/// The step to the vertex of the parabola through the three best points, when that lies inside the bracket and is less
/// than half the step before last.
std::optional<double> KIVmath_BrentMinimizer::ParabolicStep(double stepBeforeLast) const {
    if (!(std::abs(stepBeforeLast) > Tolerance())) return {};
    const double x = _best.x;
    const double r = (x - _second.x) * (_best.f - _third.f), s = (x - _third.x) * (_best.f - _second.f);
    const double numerator = (x - _third.x) * s - (x - _second.x) * r;
    const double p = s > r ? -numerator : numerator, q = 2 * std::abs(s - r);
    // A zero q is rejected here too, before the division.
    if (std::abs(p) >= std::abs(q * stepBeforeLast / 2) || p <= q * (_low - x) || p >= q * (_high - x)) return {};

    const double step = p / q;
    const bool isNearBound = x + step - _low < 2 * Tolerance() || _high - (x + step) < 2 * Tolerance();
    return isNearBound ? std::copysign(Tolerance(), Middle() - x) : step;
}

void KIVmath_BrentMinimizer::Narrow(const KIVmath_Probe& probe) {
    if (probe.f <= _best.f) {
        (probe.x >= _best.x ? _low : _high) = _best.x;
        // The probe becomes the best, the old best the second, and the old second the third.
        _third = std::exchange(_second, std::exchange(_best, probe));
        return;
    }
    (probe.x < _best.x ? _low : _high) = probe.x;
    // Points that still coincide hold no information, so the probe replaces them even when its
    // value is higher.
    if (probe.f <= _second.f || _second.x == _best.x)
        _third = std::exchange(_second, probe);
    else if (probe.f <= _third.f || _third.x == _best.x || _third.x == _second.x)
        _third = probe;
}
