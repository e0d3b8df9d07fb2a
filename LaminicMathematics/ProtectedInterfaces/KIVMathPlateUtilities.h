#pragma once

#include "KIVMathVector.h"

/// Tolerance conversions for plate constraints. Any thread may call them.
class KIV_EXPORT KIVMathPlateUtilities {
public:
    /// How far the u and the v derivative (tolC1[0] and tolC1[1]) of a surface whose tangents move from (du0, dv0) to
    /// (du1, dv1) may err while its normal stays within the angle tolG1. A non-zero `refined` asks for the more careful
    /// rule. Returns 0, or 666 when tolC1 is null, tolG1 is negative or NaN, or the tolerances would not be finite.
    static int ComputeTolC1(const KIVMathVector& du0, const KIVMathVector& dv0, const KIVMathVector& du1,
                            const KIVMathVector& dv1, double* tolC1, double tolG1, int refined);
};
