#pragma once

#include "KIVIMathPlatePPCArray.h"
#include "KIVMathGridOfPoints.h"

/// A fixed number of linear-scalar constraints, indexed from 0, for KIVMathPlateSolver.
///
/// Each element is a pinpoint array and a grid g with one column per pinpoint constraint. Row r of the grid is one
/// scalar equation: the sum over j of g(r, j) . (D_j F - Value_j) is 0, where D_j F is the derivative that pinpoint
/// constraint j names.
///
/// Operations return 0; those on an element return 666 when the array has none, and throw KIVMathInputError with id 6
/// for an index out of range. One thread at a time may use an array.
class KIV_EXPORT KIVIMathPlateLScalarCArray : public KIVBaseUnknown {
public:
    /// Takes a reference on the pinpoint array, copies the grid, and counts a change of structure.
    virtual int SetConstraint(int index, KIVIMathPlatePPCArray* ppcs, const KIVMathGridOfPoints& coefficients) = 0;
    /// Null for an element that was never set. No reference is taken: the element keeps its own.
    virtual int GetPPCArray(int index, KIVIMathPlatePPCArray*& ppcs) const = 0;
    /// Null for an element that was never set. The grid stays the element's.
    virtual int GetCoefficients(int index, KIVMathGridOfPoints*& coefficients) const = 0;

    virtual int GetNumberOfConstraints(int& count) const = 0;
    virtual int GetStructureCounter(int& counter) const = 0;

    bool IsAKindOf(const char* className) const override;
};

/// An array of empty elements, which the caller releases. Null when the count is below 1 or memory runs out.
KIV_EXPORT KIVIMathPlateLScalarCArray* CreateLScalarCArray(int count);
