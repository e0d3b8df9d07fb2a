#pragma once

#include "KIVmath_Function.h"

/// Minimises a function of n variables by the BFGS quasi-Newton method, with a dense n x n inverse Hessian and
/// derivative-free line searches.
class KIVmath_BFGSMinimizer {
public:
    enum Status { kConverged = 0, kTooManyIterations = 1, kEvaluationFailed = 2, kLineSearchFailed = 3 };

    KIVmath_BFGSMinimizer(const KIVmath_FunctionWithGradient& function, double tolerance, int nbIterations,
                          double zeps);
    virtual ~KIVmath_BFGSMinimizer() = default;

    void Perform(KIVmath_FunctionWithGradient& function, const KIVmath_Vector& startingPoint);

    bool IsDone() const { return _status == kConverged; }
    Status GetStatus() const { return _status; }
    /// The end of the last completed step, indexed from 1.
    const KIVmath_Vector& Location() const { return _location; }
    double Minimum() const { return _minimum; }

protected:
    /// Whether the last step changed the value by no more than the relative tolerance.
    virtual bool IsConverged(const KIVmath_FunctionWithGradient& function) const;
    double PreviousMinimum() const { return _previousMinimum; }

private:
    Status Iterate(KIVmath_FunctionWithGradient& function);
    /// Moves to the minimum along the direction, which becomes the step that was taken.
    bool SearchLine(KIVmath_FunctionWithGradient& function, KIVmath_Vector& direction);

    Status _status = kTooManyIterations;
    KIVmath_Vector _location;
    KIVmath_Vector _gradient;
    double _previousMinimum = 0;
    double _minimum = 0;
    double _tolerance;
    double _zeps;
    int _maxIterations;
};
