/*
 * Stores pinpoint constraints and keeps two counters, one for new values and one for replaced
 * constraints, so that a reader can tell which kind of change took place. The helpers at the end
 * copy the constraints out of an array, test them and build a new array from a span.
 */
#include "KIVIMathPlatePPCArrayImp.h"

bool KIVIMathPlatePPCArray::IsAKindOf(const char* className) const {
    return className &&
           (std::string_view(className) == "KIVIMathPlatePPCArray" || KIVBaseUnknown::IsAKindOf(className));
}

int KIVIMathPlatePPCArrayImp::SetValue(int index, const KIVMathVector& value) {
    return _elements.With(index, [&](KIVMathPlatePinpointConstraint& element) {
        element.ChangeValue() = value;
        // Only the value changed, so the structure counter stays.
        ++_valueCounter;
    });
}

int KIVIMathPlatePPCArrayImp::SetPPC(int index, const KIVMathPlatePinpointConstraint& ppc) {
    return _elements.With(index, [&](KIVMathPlatePinpointConstraint& element) {
        element = ppc;
        // The whole constraint counts as structure, even if only its value differs from the old
        // one; the value counter does not move.
        ++_structureCounter;
    });
}

int KIVIMathPlatePPCArrayImp::GetPPC(int index, KIVMathPlatePinpointConstraint*& ppc) const {
    // The pointer leads into the array itself, so a change made through it moves neither counter.
    return _elements.With(index, [&](KIVMathPlatePinpointConstraint& element) { ppc = &element; });
}

int KIVIMathPlatePPCArrayImp::GetNumberOfPPC(int& count) const {
    count = _elements.Count();
    return 0;
}

int KIVIMathPlatePPCArrayImp::GetValueCounter(int& counter) const {
    counter = _valueCounter;
    return 0;
}

int KIVIMathPlatePPCArrayImp::GetStructureCounter(int& counter) const {
    counter = _structureCounter;
    return 0;
}

KIVIMathPlatePPCArray* CreatePPCArray(int count) {
    return kiv::CreateCountedPlateArray<KIVIMathPlatePPCArrayImp>(count);
}

int kiv::CountPinpoints(const KIVIMathPlatePPCArray* array) {
    // Starting from zero gives null the count of an empty array.
    int count = 0;
    if (array) array->GetNumberOfPPC(count);
    return count;
}

kiv::PlatePinpoints kiv::ReadPinpoints(const KIVIMathPlatePPCArray* array) {
    const int count = CountPinpoints(array);
    PlatePinpoints pinpoints(count);
    for (int i = 0; i < count; ++i) {
        KIVMathPlatePinpointConstraint* ppc = nullptr;
        array->GetPPC(i, ppc);
        // Every index below the count must yield a constraint; a missing one is a fatal error, not
        // a gap in the copy.
        if (!ppc) KIVFatalError("AssertionFailed:NULL !=ppc", __FILE__, __LINE__);
        pinpoints[i] = *ppc;
    }
    return pinpoints;
}

bool kiv::AreFinite(const PlatePinpoints& pinpoints) {
    // An empty list passes.
    return std::ranges::all_of(pinpoints,
                               [](const auto& ppc) { return ppc.Pnt2d().IsFinite() && ppc.Value().IsFinite(); });
}

KIVRef<KIVIMathPlatePPCArray> kiv::NewPinpointArray(std::span<const KIVMathPlatePinpointConstraint> pinpoints) {
    const int count = static_cast<int>(pinpoints.size());
    const auto array = NewPlateArray<KIVIMathPlatePPCArrayImp>(count);
    // SetPPC counts each constraint, so a new array of three starts with a structure counter of 3
    // and a value counter of 0.
    for (int i = 0; i < count; ++i) array->SetPPC(i, pinpoints[i]);
    return count > 0 ? array : nullptr;
}
