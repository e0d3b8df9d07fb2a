#pragma once

#include "KIVIMathPlatePPCArray.h"
#include "KIVMathPlateElements.h"

#include <span>

class KIVIMathPlatePPCArrayImp final : public KIVIMathPlatePPCArray {
public:
    explicit KIVIMathPlatePPCArrayImp(int count) : _elements(count) {}

    int SetValue(int index, const KIVMathVector& value) override;
    int SetPPC(int index, const KIVMathPlatePinpointConstraint& ppc) override;
    int GetPPC(int index, KIVMathPlatePinpointConstraint*& ppc) const override;
    int GetNumberOfPPC(int& count) const override;
    int GetValueCounter(int& counter) const override;
    int GetStructureCounter(int& counter) const override;

private:
    KIVMathPlateElements<KIVMathPlatePinpointConstraint> _elements;
    int _structureCounter = 0;
    int _valueCounter = 0;
};

namespace kiv {

using PlatePinpoints = std::vector<KIVMathPlatePinpointConstraint>;

/// 0 for null.
int CountPinpoints(const KIVIMathPlatePPCArray* array);

template <class LinearArray>
int CountConstraints(const LinearArray& array) {
    int count = 0;
    array.GetNumberOfConstraints(count);
    return count;
}

/// The pinpoint array of one linear constraint, which may be null.
template <class LinearArray>
const KIVIMathPlatePPCArray* PinpointsOf(const LinearArray& array, int index) {
    KIVIMathPlatePPCArray* ppcs = nullptr;
    array.GetPPCArray(index, ppcs);
    return ppcs;
}

/// Copies of the constraints of an array; none for null.
PlatePinpoints ReadPinpoints(const KIVIMathPlatePPCArray* array);

/// Whether all their points and values are finite.
bool AreFinite(const PlatePinpoints& pinpoints);

/// A new array in which each of the constraints was set; null when there are none.
KIVRef<KIVIMathPlatePPCArray> NewPinpointArray(std::span<const KIVMathPlatePinpointConstraint> pinpoints);

} // namespace kiv
