#pragma once

#include "KIVIMathMarshPPCArray.h"
#include "KIVMathMxNFullMatrix.h"

/// A fixed number of linear-XYZ constraints, indexed from 0. Every entry must be set before a solve.
///
/// Each has member constraints that need not hold one by one, and a matrix with a column per member. With e_k the
/// error of member k, every row i asks for the vector equation: sum over k of coefficient(i, k) e_k = 0.
class KIV_EXPORT KIVIMathMarshLXYZCArray : public KIVBaseUnknown {
public:
    virtual int GetNbConstraints() const = 0;

    /// Both are null when the index is out of range or the entry was never set. No reference is added.
    virtual KIVIMathMarshPPCArray* GetMembers(int index) const = 0;
    virtual const KIVMathMxNMatrix* GetCoefficients(int index) const = 0;

    /// TAKES OVER the caller's reference on `members`, even on failure, and copies the coefficients.
    /// Returns 0, or 666 for an index out of range, no members or a matrix of another width.
    virtual int SetConstraint(int index, KIVIMathMarshPPCArray* members, const KIVMathMxNMatrix& coefficients) = 0;
};

/// A new array, possibly empty, that the caller releases. Null for a negative size or when memory runs out.
KIV_EXPORT KIVIMathMarshLXYZCArray* CreateMarshLXYZCArray(int size);
