/*
 * Cuts an interval at its middle, or at n evenly spaced inner places.
 */
#include "KIVMathApproxDichoCutting.h"

#include "KIVMathApproxOperators.h"
#include "KIVMathReport.h"

#include <cmath>

bool KIVMathApproxDichoCutting::Value(double a, double b, double& cut) {
    cut = (a + b) / 2;
    // The middle is written even when the interval is refused as shorter than two margins.
    return std::isfinite(cut) && std::abs(a - b) >= 2 * Margin();
}

bool KIVMathApproxDichoCutting::Values(double a, double b, int n, double* cuts) {
    if (!cuts) return KIV_REPORT_NULL(kiv::kNullInput) == 0;
    // For [0, 8] and n = 3 the cuts are 2, 4 and 6; the ends are left out.
    for (int i = 0; i < n; ++i) cuts[i] = a + (i + 1) * (b - a) / (n + 1);
    return std::isfinite(b - a);
}

KIVMathApproxCutting* CreateDichoCutting() {
    return kiv::CreateOrNull<KIVMathApproxDichoCutting>();
}
