#pragma once

#include "KIVIMathPlatePPCArray.h"
#include "KIVMathMxNFullMatrix.h"

/// A fixed number of linear-XYZ constraints, indexed from 0, for KIVMathPlateSolver.
///
/// Each element is a pinpoint array and a matrix M with one column per pinpoint constraint. Row r of the matrix is one
/// vector equation: the sum over j of M(r, j) (D_j F - Value_j) is 0, where D_j F is the derivative that pinpoint
/// constraint j names.
///
/// Operations return 0; an index out of range throws KIVMathInputError with id 6. One thread at a time may use an
/// array.
class KIV_EXPORT KIVIMathPlateLXYZCArray : public KIVBaseUnknown {
public:
    /// Takes a reference on the pinpoint array, copies the matrix, and counts a change of structure.
    virtual int SetConstraint(int index, KIVIMathPlatePPCArray* ppcs, const KIVMathMxNFullMatrix& matrix) = 0;
    /// Null for an element that was never set. No reference is taken: the element keeps its own.
    virtual int GetPPCArray(int index, KIVIMathPlatePPCArray*& ppcs) const = 0;
    /// Null for an element that was never set. The matrix stays the element's.
    virtual int GetMatrix(int index, KIVMathMxNFullMatrix*& matrix) const = 0;

    virtual int GetNumberOfConstraints(int& count) const = 0;
    virtual int GetStructureCounter(int& counter) const = 0;

    bool IsAKindOf(const char* className) const override;
};

/// An array of empty elements, which the caller releases. Null when the count is below 1 or memory runs out.
KIV_EXPORT KIVIMathPlateLXYZCArray* CreateLXYZCArray(int count);
