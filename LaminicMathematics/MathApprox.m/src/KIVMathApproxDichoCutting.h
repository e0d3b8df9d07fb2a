/*
 * Declares bisection as a scaled cutting: the base receives ten times the parametric confusion,
 * and the overrides place the cuts.
 */
#pragma once

#include "KIVMathApproxScaledCutting.h"
#include "KIVPrecision.h"

/// The cutting of CreateDichoCutting.
class KIVMathApproxDichoCutting final : public KIVMathApproxScaledCutting {
public:
    KIVMathApproxDichoCutting() : KIVMathApproxScaledCutting(10 * KIVPrecision::PConfusion()) {}

    bool Value(double a, double b, double& cut) override;
    bool Values(double a, double b, int n, double* cuts) override;
};
