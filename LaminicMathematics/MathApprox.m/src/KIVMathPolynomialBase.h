#pragma once

#include "KIVMMgt_TShared.h"

#include <cmath>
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

namespace kiv {

/// The Euclidean norm of the terms that `terms` hands, one by one, to the function it is given, divided by the square
/// root of `share`. It is the square root of the sum of their squares wherever that is a normal number. Elsewhere the
/// terms are taken again and added in quadrature one at a time, so that a norm whose square would underflow or overflow
/// keeps its size.
template <class Terms>
double Norm(const Terms& terms, double share = 1) {
    double square = 0;
    terms([&square](double term) { square += term * term; });
    const double mean = square / share;
    if (std::isnormal(mean)) return std::sqrt(mean);
    double norm = 0;
    terms([&norm](double term) { norm = std::hypot(norm, term); });
    return norm / std::sqrt(share);
}

} // namespace kiv
