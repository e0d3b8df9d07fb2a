#pragma once

#include "KIVMathPoint.h"

/// Smooths the values Q.x - P.x of points P with targets Q by a weighted mean over each point's neighbourhood.
class KIVMarshAutoSmooth {
public:
    /// The arrays stay the caller's.
    KIVMarshAutoSmooth(const KIVMathPoint* points, const KIVMathPoint* targets, int count, double maxDeviation)
        : _points(points), _targets(targets), _count(count), _maxDeviation(maxDeviation) {}

    /// Writes a new x for each target, within the deviation of the target's own. It averages `in`, which is another
    /// array than `out`, or else the x of the targets. Returns 0, 1 for a radius that is not positive, or 666.
    int Run(double* out, double radius, const double* in) const;

private:
    const KIVMathPoint* _points;
    const KIVMathPoint* _targets;
    int _count;
    double _maxDeviation;
};
