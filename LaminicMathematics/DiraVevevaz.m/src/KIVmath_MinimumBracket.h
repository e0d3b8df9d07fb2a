#pragma once

#include "KIVmath_Function.h"

#include <tuple>

/// Goes downhill from two points, by golden-ratio steps and parabolic extrapolation, until b lies between a and c and
/// is the lowest of the three. a may exceed c. Runs on construction.
class KIVmath_MinimumBracket {
public:
    /// fa and fb are the values at a and b.
    KIVmath_MinimumBracket(KIVmath_FunctionWithDerivative& function, double a, double b, double fa, double fb);

    /// False when an evaluation failed.
    bool IsDone() const { return _done; }
    void Abscissas(double& a, double& b, double& c) const { std::tie(a, b, c) = std::tie(_a.x, _b.x, _c.x); }
    void FunctionValues(double& fa, double& fb, double& fc) const { std::tie(fa, fb, fc) = std::tie(_a.f, _b.f, _c.f); }

private:
    bool Search(KIVmath_FunctionWithDerivative& function);
    double ParabolaVertex() const;
    double GoldenStep() const;

    KIVmath_Probe _a;
    KIVmath_Probe _b;
    KIVmath_Probe _c;
    bool _done = false;
};
