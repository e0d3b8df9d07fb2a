/*
 * Specialises the generic linear array for XYZ constraints, whose coefficients are a full matrix.
 * An array can be built around one finished element or filled through SetConstraint.
 */
#pragma once

#include "KIVIMathPlateLXYZCArray.h"
#include "KIVMathPlateLinearArray.h"
#include "KIVMathPlateLinearXYZConstraint.h"

class KIVIMathPlateLXYZCArrayImp final
    : public KIVMathPlateLinearArray<KIVIMathPlateLXYZCArray, KIVMathPlateLinearXYZConstraint, KIVMathMxNFullMatrix> {
public:
    using KIVMathPlateLinearArray::KIVMathPlateLinearArray;
    using KIVMathPlateLinearArray::SetConstraint;

    /// An array of that one element, with no change counted.
    explicit KIVIMathPlateLXYZCArrayImp(KIVMathPlateLinearXYZConstraint element) : KIVMathPlateLinearArray(1) {
        Replace(0, std::move(element), 0);
    }

    int SetConstraint(int index, KIVMathPlateLinearXYZConstraint element) {
        // Counts as one change, unlike the constructor above, so the two ways of filling an array
        // leave different counters.
        return Replace(index, std::move(element), 1);
    }
    int GetMatrix(int index, KIVMathMxNFullMatrix*& matrix) const override { return FindCoefficients(index, matrix); }
};
