#pragma once

#include "KIVMathMarshFunctionImp.h"

/// Evaluates the first component of a Marsh function at many points: by the fast multipole method, within the accuracy
/// of UpdateFastCoef, when the function's fast evaluation is active, and else exactly.
class KIVFMMMultiEval {
public:
    /// Everything is borrowed. The points are in the caller's coordinates, and `values` has room for `count`.
    KIVFMMMultiEval(const KIVMathMarshFunctionImp* function, const KIVMathPoint* points, double* values, int count)
        : _function(function), _points(points), _values(values), _count(count) {}

    /// The threads share the points out, and do not change the values. Below 2, the caller's thread works alone.
    void SetNbMaxThreads(int count) { _threadCount = count; }

    /// Fails as the function's Evaluate does, and with 666 for a missing argument or exhausted resources.
    int Run() const;

private:
    const KIVMathMarshFunctionImp* _function;
    const KIVMathPoint* _points;
    double* _values;
    int _count;
    int _threadCount = 0;
};
