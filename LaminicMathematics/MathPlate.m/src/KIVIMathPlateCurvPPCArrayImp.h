/*
 * Declares the curve array whose elements are pinpoint constraints, adding to the generic array a
 * counter that lets a reader notice new values.
 */
#pragma once

#include "KIVIMathPlateCurvPPCArray.h"
#include "KIVMathPlateCurvArray.h"

class KIVIMathPlateCurvPPCArrayImp final
    : public KIVMathPlateCurvArray<KIVIMathPlateCurvPPCArray, KIVMathPlateCurvPinpointConstraint> {
public:
    KIVIMathPlateCurvPPCArrayImp(int length, int dimension)
        : KIVMathPlateCurvArray("KIVIMathPlateCurvPPCArray", length, dimension) {}
    /// An array of one element, set to that constraint.
    explicit KIVIMathPlateCurvPPCArrayImp(const KIVMathPlateCurvPinpointConstraint& ppc)
        : KIVIMathPlateCurvPPCArrayImp(1, ppc.GetDimension()) {
        // The array takes its dimension from ppc, so the comparison that SetPPC makes is not
        // needed here.
        Replace(0, ppc);
    }

    int SetValue(int index, const KIVMathPoint& value) override;
    int SetValue(int index, const double* values) override;
    int SetPPC(int index, const KIVMathPlateCurvPinpointConstraint& ppc) override;
    int GetPPC(int index, KIVMathPlateCurvPinpointConstraint*& ppc) const override;
    int GetValueCounter(int& counter) const override;

private:
    template <class Value>
    int ChangeValue(int index, const Value& value);

    // Grows by one for each value set through ChangeValue; replacing a whole constraint does not
    // move it.
    int _valueCounter = 0;
};
