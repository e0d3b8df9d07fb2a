#pragma once

#include "KIVmath_Function.h"

#include <optional>

/// Refines a bracketed minimum by Brent's method: parabolic steps, guarded by golden sections.
class KIVmath_BrentMinimizer {
public:
    /// Stops within |x| * tolX + zeps of the minimum. fbx is the value at the middle of the bracket.
    KIVmath_BrentMinimizer(double tolX, double fbx, int nbIterations, double zeps)
        : _best{0, fbx}, _tolX(tolX), _zeps(zeps), _maxIterations(nbIterations) {}
    virtual ~KIVmath_BrentMinimizer() = default;

    /// bx lies between ax and cx, which may come in either order. Call it once.
    void Perform(KIVmath_FunctionWithDerivative& function, double ax, double bx, double cx);

    bool IsDone() const { return _done; }
    double Location() const { return _best.x; }
    double Minimum() const { return _best.f; }

protected:
    virtual bool IsConverged() const;

private:
    double Middle() const { return (_low + _high) / 2; }
    double Tolerance() const;
    std::optional<double> ParabolicStep(double stepBeforeLast) const;
    void Narrow(const KIVmath_Probe& probe);

    double _low = 0;
    double _high = 0;
    KIVmath_Probe _best;
    KIVmath_Probe _second;
    KIVmath_Probe _third; // the previous second
    double _tolX;
    double _zeps;
    int _maxIterations;
    bool _done = false;
};
