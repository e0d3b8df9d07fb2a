/*
 * Walks downhill until three points enclose a minimum. The constructor orders the first two points
 * and starts Search, which shifts a, b and c along as it evaluates new ones. Each round tries the
 * vertex of the parabola through them, and falls back on a golden-ratio step. A failed evaluation
 * ends the search with _done still false.
 */
#include "KIVmath_MinimumBracket.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kGold = 1.618034;
constexpr double kMaxMagnification = 100; // of a parabolic step over the last interval
constexpr double kTiny = 1e-20;

// Strict, and a and b may come in either order.
bool IsBetween(double x, double a, double b) {
    return (a - x) * (x - b) > 0;
}

} // namespace

KIVmath_MinimumBracket::KIVmath_MinimumBracket(KIVmath_FunctionWithDerivative& function, double a, double b, double fa,
                                               double fb)
    : _a{a, fa}, _b{b, fb} {
    // From here on, the way from a to b does not go uphill.
    if (fb > fa) std::swap(_a, _b);
    _done = Search(function);
}

bool KIVmath_MinimumBracket::Search(KIVmath_FunctionWithDerivative& function) {
    KIVmath_Probe u;
    const auto probe = [&](double x) { return function.Value(u.x = x, u.f); };
    if (!probe(_b.x + kGold * (_b.x - _a.x))) return false;
    _c = u;

    while (_c.f < _b.f) {
        // With b at 1 and c at 3, the limit is 201.
        const double vertex = ParabolaVertex(), limit = _b.x + kMaxMagnification * (_c.x - _b.x);
        double next = GoldenStep();
        if (IsBetween(vertex, _b.x, _c.x)) {
            if (!probe(vertex)) return false;
            // The vertex is below both neighbours, so b, u and c form the bracket.
            if (u.f < _c.f) {
                _a = std::exchange(_b, u);
                return true;
            }
            // The value rises again before c, so a, b and u form the bracket.
            if (u.f > _b.f) {
                _c = u;
                return true;
            }
        } else if (IsBetween(vertex, _c.x, limit)) {
            if (!probe(vertex)) return false;
            if (u.f >= _c.f) {
                _a = std::exchange(_b, std::exchange(_c, u));
                return true;
            }
            _b = std::exchange(_c, u);
            // b and c have just moved, so the earlier golden step is out of date.
            next = GoldenStep();
        } else if ((vertex - limit) * (limit - _c.x) >= 0) {
            next = limit;
        }
        if (!probe(next)) return false;
        _a = std::exchange(_b, std::exchange(_c, u));
    }
    return true;
}

double KIVmath_MinimumBracket::ParabolaVertex() const {
    const double r = (_b.x - _a.x) * (_b.f - _c.f), q = (_b.x - _c.x) * (_b.f - _a.f);
    // Keeps the divisor away from zero when the three points lie on a line.
    const double size = std::max(std::abs(q - r), kTiny);
    return _b.x - ((_b.x - _c.x) * q - (_b.x - _a.x) * r) / (2 * (q - r > 0 ? size : -size));
}

double KIVmath_MinimumBracket::GoldenStep() const {
    return _c.x + kGold * (_c.x - _b.x);
}
