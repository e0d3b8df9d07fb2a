/*
 * Builds one type descriptor per root class, on the first call.
 */
#include "KIVMMgt_TShared.h"

const KIVStandard_Type& KIVStandard_Transient_Type_() {
    static const KIVStandard_Type type("KIVStandard_Transient", sizeof(KIVStandard_Transient), {});
    return type;
}

const KIVStandard_Type& KIVMMgt_TShared_Type_() {
    // Calling the parent's function guarantees that its descriptor exists first.
    static const KIVStandard_Type type("KIVMMgt_TShared", sizeof(KIVMMgt_TShared), {&KIVStandard_Transient_Type_()});
    return type;
}
