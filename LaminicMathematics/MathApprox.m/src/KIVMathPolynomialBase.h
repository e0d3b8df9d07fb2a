#pragma once

#include "KIVMMgt_TShared.h"

#include <span>

const KIVStandard_Type& KIVMathPolynomialBase_Type_();

/// A basis of the polynomials on [-1, 1]. Coefficient n of component d lies at n * dimension + d.
class KIVMathPolynomialBase : public KIVMMgt_TShared {
public:
    const KIVStandard_Type& DynamicType() const override { return KIVMathPolynomialBase_Type_(); }

    /// Writes the terms up to the given degree in power form.
    virtual void ToCoefficients(int dimension, int degree, std::span<const double> coefficients,
                                std::span<double> powers) const = 0;

    /// The highest index of a coefficient.
    virtual int WorkDegree() const = 0;

    /// The lowest degree that keeps the tolerance, but at most maxDegree, and a bound of what lies above it.
    virtual void ReduceDegree(int dimension, int maxDegree, double tolerance, std::span<const double> coefficients,
                              int& newDegree, double& maxError) const = 0;
};
