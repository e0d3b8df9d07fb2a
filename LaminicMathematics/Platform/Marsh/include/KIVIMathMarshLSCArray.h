#pragma once

#include "KIVIMathMarshPPCArray.h"

/// A fixed number of linear-scalar constraints, indexed from 0. Every entry must be set before a solve.
///
/// Each has m member constraints that need not hold one by one, and one or more equations. With e_k the error of
/// member k, equation i asks for: sum over k of coefficients[i m + k] . e_k = 0. This couples x, y and z.
class KIV_EXPORT KIVIMathMarshLSCArray : public KIVBaseUnknown {
public:
    virtual int GetNbConstraints() const = 0;

    /// Null, or 0, when the index is out of range or the entry was never set. No reference is added.
    virtual KIVIMathMarshPPCArray* GetMembers(int index) const = 0;
    virtual const KIVMathVector* GetCoefficients(int index) const = 0;
    virtual int GetNbEquations(int index) const = 0;

    /// TAKES OVER the caller's reference on `members`, even on failure, and copies the coefficients.
    /// Returns 0, or 666 for an index out of range, no members, no coefficients or no equation.
    virtual int SetConstraint(int index, KIVIMathMarshPPCArray* members, const KIVMathVector* coefficients,
                              int equationCount) = 0;
};

/// A new array, possibly empty, that the caller releases. Null for a negative size or when memory runs out.
KIV_EXPORT KIVIMathMarshLSCArray* CreateMarshLSCArray(int size);
