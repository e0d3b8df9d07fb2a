/*
 * Gives the XYZ constraint array its type test by name, where null matches nothing, and its
 * creation function.
 */
#include "KIVIMathPlateLXYZCArrayImp.h"

bool KIVIMathPlateLXYZCArray::IsAKindOf(const char* className) const {
    return className &&
           (std::string_view(className) == "KIVIMathPlateLXYZCArray" || KIVBaseUnknown::IsAKindOf(className));
}

KIVIMathPlateLXYZCArray* CreateLXYZCArray(int count) {
    return kiv::CreateCountedPlateArray<KIVIMathPlateLXYZCArrayImp>(count);
}
