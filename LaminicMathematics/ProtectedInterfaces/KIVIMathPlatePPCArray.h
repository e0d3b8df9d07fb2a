#pragma once

#include "KIVBaseUnknown.h"
#include "KIVMathPlatePinpointConstraint.h"

/// A fixed number of pinpoint constraints, indexed from 0, for KIVMathPlateSolver.
///
/// The array counts its changes, so that the solver knows when it may keep its factorisation. Operations return 0; an
/// index out of range throws KIVMathInputError with id 6. One thread at a time may use an array.
class KIV_EXPORT KIVIMathPlatePPCArray : public KIVBaseUnknown {
public:
    /// Replaces only the value of a constraint, and counts a change of value.
    virtual int SetValue(int index, const KIVMathVector& value) = 0;
    /// Replaces a whole constraint, and counts a change of structure.
    virtual int SetPPC(int index, const KIVMathPlatePinpointConstraint& ppc) = 0;
    /// The address of a constraint, which lives as long as the array. Changes made through it are not counted.
    virtual int GetPPC(int index, KIVMathPlatePinpointConstraint*& ppc) const = 0;

    virtual int GetNumberOfPPC(int& count) const = 0;
    virtual int GetValueCounter(int& counter) const = 0;
    virtual int GetStructureCounter(int& counter) const = 0;

    bool IsAKindOf(const char* className) const override;
};

/// An array of zero constraints, which the caller releases. Null when the count is below 1 or memory runs out.
KIV_EXPORT KIVIMathPlatePPCArray* CreatePPCArray(int count);
