/*
 * Builds the runtime type descriptor of the basis class once, on first use.
 */
#include "KIVMathPolynomialBase.h"

const KIVStandard_Type& KIVMathPolynomialBase_Type_() {
    static const KIVStandard_Type type("KIVMathPolynomialBase", sizeof(KIVMathPolynomialBase),
                                       {&KIVMMgt_TShared_Type_()});
    return type;
}
