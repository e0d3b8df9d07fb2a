/*
 * Answers kNotSupported and leaves both output arguments unwritten.
 */
#include "KIVMathApproxCriterion.h"

#include "KIVMathReport.h"

int KIVMathApproxCriterion::GetUVMaxRatioValue(double&, double&) {
    return kiv::kNotSupported;
}
