/*
 * Specialises the generic linear array for scalar constraints, whose coefficients are a grid of
 * points. It adds a setter for code that fills a new array.
 */
#pragma once

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVMathPlateLinearArray.h"
#include "KIVMathPlateLinearScalarConstraint.h"

class KIVIMathPlateLScalarCArrayImp final
    : public KIVMathPlateLinearArray<KIVIMathPlateLScalarCArray, KIVMathPlateLinearScalarConstraint,
                                     KIVMathGridOfPoints> {
public:
    using KIVMathPlateLinearArray::KIVMathPlateLinearArray;
    using KIVMathPlateLinearArray::SetConstraint;

    /// For the builders: not counted as a change.
    int SetConstraint(int index, KIVMathPlateLinearScalarConstraint element) {
        // The last argument is the number of changes to count. The element is taken by value and
        // moved on, so a temporary is not copied.
        return Replace(index, std::move(element), 0);
    }
    int GetCoefficients(int index, KIVMathGridOfPoints*& coefficients) const override {
        return FindCoefficients(index, coefficients);
    }
};
