/*
 * Implements an array of pinpoint constraints that counts its changes of value. Both SetValue
 * overloads go through ChangeValue, which sets the value and counts it, while SetPPC replaces a
 * whole element through Replace and leaves that counter alone. The two creation functions build
 * the array inside HandOutPlateArray.
 */
#include "KIVIMathPlateCurvPPCArrayImp.h"

template <class Value>
int KIVIMathPlateCurvPPCArrayImp::ChangeValue(int index, const Value& value) {
    return With(index, [&](KIVMathPlateCurvPinpointConstraint& element) {
        // The default tolerance is passed with the new value, whatever tolerance the element was
        // given before.
        element.SetValue(value, KIVMathPlateCurvPinpointConstraint::kDefaultTolerance);
        ++_valueCounter;
    });
}

int KIVIMathPlateCurvPPCArrayImp::SetValue(int index, const KIVMathPoint& value) {
    return ChangeValue(index, value);
}

int KIVIMathPlateCurvPPCArrayImp::SetValue(int index, const double* values) {
    return values ? ChangeValue(index, values) : kiv::kFailure;
}

int KIVIMathPlateCurvPPCArrayImp::SetPPC(int index, const KIVMathPlateCurvPinpointConstraint& ppc) {
    // The dimensions must agree, since one array holds constraints of a single dimension;
    // otherwise the element stays as it was.
    return ppc.GetDimension() == GetDimension() ? Replace(index, ppc) : kiv::kFailure;
}

int KIVIMathPlateCurvPPCArrayImp::GetPPC(int index, KIVMathPlateCurvPinpointConstraint*& ppc) const {
    return With(index, [&](KIVMathPlateCurvPinpointConstraint& element) { ppc = &element; });
}

int KIVIMathPlateCurvPPCArrayImp::GetValueCounter(int& counter) const {
    counter = _valueCounter;
    return 0;
}

KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int length, int dimension) {
    return kiv::HandOutPlateArray([&] { return kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(length, dimension); });
}

KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* values,
                                               double tolerance) {
    return kiv::HandOutPlateArray([&] {
        const auto array = kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(1, dimension);
        array->SetPPC(0, {dimension, parameter, values, 0, tolerance});
        return array;
    });
}
