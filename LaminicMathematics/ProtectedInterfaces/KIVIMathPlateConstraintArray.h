#pragma once

#include "KIVBaseUnknown.h"

/// A fixed number of constraints of one dimension, indexed from 0. One thread at a time may use an array.
class KIV_EXPORT KIVIMathPlateConstraintArray : public KIVBaseUnknown {
public:
    /// The number of components of the constrained function.
    virtual int GetDimension() const = 0;
    /// Returns the length too, not a status.
    virtual int GetLength(int& length) const = 0;
    /// How many times an element was replaced. Returns 0.
    virtual int GetStructureCounter(int& counter) const = 0;
    /// 1 for the name of the array's interface or of an array interface that it derives from, else 0.
    virtual int IsAKindOfArray(const char* name) const = 0;

    bool IsAKindOf(const char* className) const override {
        return IsAKindOfArray(className) || KIVBaseUnknown::IsAKindOf(className);
    }
};
