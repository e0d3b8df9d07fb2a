/*
 * Gives the scalar constraint array its type test by name, in which a null name matches nothing,
 * and its creation function.
 */
#include "KIVIMathPlateLScalarCArrayImp.h"

bool KIVIMathPlateLScalarCArray::IsAKindOf(const char* className) const {
    return className &&
           (std::string_view(className) == "KIVIMathPlateLScalarCArray" || KIVBaseUnknown::IsAKindOf(className));
}

KIVIMathPlateLScalarCArray* CreateLScalarCArray(int count) {
    return kiv::CreateCountedPlateArray<KIVIMathPlateLScalarCArrayImp>(count);
}
