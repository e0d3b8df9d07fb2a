#pragma once

#include "KIVMathFunctionRN.h"
#include "KIVMathIntervalND.h"

/// Finds a local minimum of a function of a few variables inside a box, to working precision.
///
/// Both methods start from x, brought into the box, and leave there the best point that they found. They return 0, or 1
/// when they did not converge or met a value or a derivative that is not finite. Neither depends on the units of the
/// variables or on the width of the box, and the minimum may lie on a face.
class KIVMathMinimizeRN {
public:
    /// The function must outlive the minimiser.
    explicit KIVMathMinimizeRN(const KIVMathFunctionRN& function) : _function(function) {}

    /// Projected Newton steps. The Hessian may be indefinite or singular.
    int MinimizeNewton(double* x, const KIVMathIntervalND& box) const;

    /// Projected BFGS steps. The Hessian is evaluated only to start from, and again when the updates stop helping.
    int MinimizeBFGS(double* x, const KIVMathIntervalND& box) const;

private:
    const KIVMathFunctionRN& _function;
};
