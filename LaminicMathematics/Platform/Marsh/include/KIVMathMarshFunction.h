#pragma once

#include "KIVMathPoint.h"
#include "KIVRefCounted.h"

class KIVMathStream;

/// The version of the records that this library writes.
constexpr short KIVZMDStreamVersionOfNZMDSaved() {
    return 1;
}

/// A function from 3-D space to 3-D space. The result of a Marsh solve is a DISPLACEMENT: p moves to p + F(p).
///
/// The count starts at 0: whoever keeps a function, or a clone, calls AddRef and later Release. The const operations
/// may be called from several threads at once. Operations that return an int give 0 on success.
class KIV_EXPORT KIVMathMarshFunction : public KIVRefCounted {
public:
    /// Whether the object is of the named class or derives from it.
    virtual unsigned char IsAKindOf(const char* className) const;

    /// Forgets what the function holds.
    virtual void Init() {}

    /// A new, independent function with the same values, which outlives the solver. The pre-function of its solve
    /// never counts in its values; the copy remembers it, for Stream, only `withPreFunction`.
    virtual int Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const = 0;

    /// Returns 101 for a function that holds no solution, and 1 when the point or the value is not finite.
    virtual int Evaluate(const KIVMathVector& point, KIVMathVector& value) const = 0;
    int Evaluate(const KIVMathPoint& point, KIVMathVector& value) const { return Evaluate(point.AsVector(), value); }

    /// The partial derivative of the given orders. Fails as Evaluate does, and with 33 for a negative order or a total
    /// above 12. Where a kernel has no such derivative, at its own centre, it contributes 0.
    virtual int EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz,
                                   KIVMathVector& value) const = 0;
    int EvaluateDerivative(const KIVMathPoint& point, int idx, int idy, int idz, KIVMathVector& value) const {
        return EvaluateDerivative(point.AsVector(), idx, idy, idz, value);
    }

    /// Whether Stream can write a record of that version. It cannot with a caller's own kernel or function inside, nor
    /// with functions nested more than 1,000 deep (as pre-function or as term of a sum).
    virtual unsigned char IsStreamable(short /*version*/) const { return 0; }
    /// Appends the function's record; returns 1, and writes nothing, when it is not streamable.
    virtual int Stream(KIVMathStream& stream) const;
};
