#pragma once

#include "KIVMathMarshPinpointConstraint.h"
#include "KIVRefCounted.h"

/// A run of weighted centres, one array per coordinate and per component of the weights.
struct KIV_EXPORT KIVMarshSourceRun {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* z = nullptr;
    const double* weightX = nullptr;
    const double* weightY = nullptr;
    const double* weightZ = nullptr;
    int count = 0;
};

/// The radial kernel phi(r) of a Marsh function. Distances are in the solver's scaled units (see KIVMathMarshSolver).
///
/// A kernel is immutable and may serve several threads. Its count starts at 0, and a solve takes a reference: AddRef
/// one that must outlive the solver. A caller's own kernel is made with new, overrides the two pure operations, and is
/// signed so that its matrix is positive definite on the weights that annihilate the polynomials of degree below
/// GetOrder.
class KIV_EXPORT KIVMathMarshExternFunction : public KIVRefCounted {
public:
    /// The highest total order that Derivative takes.
    static constexpr int kMaxTotalOrder = 24;

    /// The polynomial part that goes with this kernel has a degree below this order.
    virtual int GetOrder() const = 0;

    /// Writes ((1/r) d/dr)^n phi for n = 0 to `highest`. A term that is singular at r = 0 counts as 0 there.
    virtual void EvaluateRadial(double squaredRadius, int highest, double* values) const = 0;

    /// The radius from which phi is 0, or KIVMathInfinite.
    virtual double GetSupport() const { return KIVMathInfinite; }
    /// The radius within which a centre has influence.
    virtual double GetRange() const { return GetSupport(); }
    /// False from a support of KIVMathInfinite (1e30) on: solves and sums then treat the kernel as a global one.
    bool IsCompact() const { return GetSupport() < KIVMathInfinite; }

    /// The highest total order of the derivative constraints that the kernel is smooth enough for.
    virtual int GetMaxConstraintOrder() const { return 3 * KIVMathMarshPinpointConstraint::kMaxOrder; }
    /// The constant C of a kernel that is a power of r^2 + C^2, else 0.
    virtual double GetMultiQuadC() const { return 0; }
    /// Called with 0 before a series of solves shares the kernel, for one that keeps a cache.
    virtual void SetState(int /*state*/) {}

    /// The partial derivative of phi(|d|) with respect to d.
    double Derivative(const KIVMathVector& d, const KIVMarshOrders& orders) const;

    /// Replaces squared radii by phi. This and the two sums are the inner loops: overriding them only gains speed.
    virtual void EvaluateInPlace(double* values, int count) const;
    /// The sum of weight phi(|point - centre|).
    virtual KIVMathVector Sum(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const;
    /// Its first component; the other weights are not read.
    virtual double SumFirst(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const;
};

/// Wendland's compactly supported kernel (1 - t)^4 (4 t + 1), t = r / support. It needs no polynomial part, gives
/// sparse systems, and takes derivative constraints of the first order only.
///
/// Null unless the dimension is 3, the smoothness 1 and the support a positive and finite normal number (2.2e-308 or
/// more), or when memory runs out. A support of 1e30 or more is not IsCompact, though phi is still 0 beyond it.
KIV_EXPORT KIVMathMarshExternFunction* CreateKIVMathMarshWedlandFunction(short dimension, double support,
                                                                         short smoothness);
