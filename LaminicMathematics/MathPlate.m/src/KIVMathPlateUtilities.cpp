/*
 * Turns an angle tolerance into one tolerance for each of the two surface tangents.
 */
#include "KIVMathPlateUtilities.h"

#include "KIVMathPlateTangentSlack.h"
#include "KIVMathReport.h"

int KIVMathPlateUtilities::ComputeTolC1(const KIVMathVector& du0, const KIVMathVector& dv0, const KIVMathVector& du1,
                                        const KIVMathVector& dv1, double* tolC1, double tolG1, int refined) {
    if (!tolC1 || !KIVMathPlateTangentSlack::IsAngle(tolG1)) return KIV_REPORT_NULL(kiv::kNullInput);
    const KIVMathVector2D tolerances = KIVMathPlateTangentSlack({du0, dv0}, {du1, dv1}, refined != 0).ForAngle(tolG1);
    // An infinity or a NaN in either term makes the sum non-finite, so one test covers both before
    // tolC1 is touched.
    if (!std::isfinite(tolerances.x + tolerances.y)) return KIV_REPORT_NULL(kiv::kNullInput);
    tolC1[0] = tolerances.x;
    tolC1[1] = tolerances.y;
    return 0;
}
