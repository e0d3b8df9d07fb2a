#pragma once

#include "KIVError.h"

class KIVLaminicMathStaticMethods {
public:
    /// Refuses a case that the approximators do not support.
    [[noreturn]] static void ThrowInternalError() { KIV_THROW(KIVMathInternalError()); }
};
