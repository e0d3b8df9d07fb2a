#pragma once

#include "KIVBaseUnknown.h"
#include "KIVMathMarshPinpointConstraint.h"

/// A fixed number of pinpoint constraints, indexed from 0. Every entry must be set before a solve.
class KIV_EXPORT KIVIMathMarshPPCArray : public KIVBaseUnknown {
public:
    virtual int GetNbConstraints() const = 0;

    /// Null when the index is out of range or the entry was never set.
    virtual const KIVMathMarshPinpointConstraint* GetConstraint(int index) const = 0;

    /// Returns 0, or 666 for an index out of range.
    virtual int SetConstraint(int index, const KIVMathMarshPinpointConstraint& constraint) = 0;
};

/// A new array, possibly empty, that the caller releases. Null for a negative size or when memory runs out.
KIV_EXPORT KIVIMathMarshPPCArray* CreateMarshPPCArray(int size);
