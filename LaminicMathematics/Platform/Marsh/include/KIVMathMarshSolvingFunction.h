#pragma once

#include "KIVMathMarshFunction.h"

class KIVMathProgressContext;

/// The function of one solve, which also tells how it was built.
class KIV_EXPORT KIVMathMarshSolvingFunction : public KIVMathMarshFunction {
public:
    unsigned char IsAKindOf(const char* className) const override;

    /// The factor from the caller's lengths to those that the kernel sees.
    virtual double GetScale() const = 0;

    /// The function's own array of x, y, z triples: one per centre, in load order, then one per polynomial term.
    /// A function that has no such array gives null and returns 33.
    virtual int GetCoefficients(const double*& coefficients, int& centreCount, int& termCount) const;

    /// False with a caller's own kernel or with a metric.
    virtual unsigned char CanUseFastEvaluation() const { return 0; }
    /// Lets Evaluate err by up to the tolerance, anywhere, in exchange for a time that grows with the logarithm of the
    /// number of centres. Derivatives stay exact. With Wendland's kernel, whatever its support, Evaluate stays exact
    /// too, and this returns 0. A clone keeps the setting; a record does not. The progress context, which may be null,
    /// is only polled. Returns 33 when it cannot be used, 110 when interrupted, and 666 for a negative tolerance or
    /// exhausted memory; the function is then unchanged.
    virtual int ActivateFastEvaluation(unsigned char active, double tolerance, KIVMathProgressContext* progress);
};
