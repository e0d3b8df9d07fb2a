/*
 * Binds the generic curve array to the linear scalar constraint as its element, so that storage
 * comes from the base and only access to the parts of that element is declared here.
 */
#pragma once

#include "KIVIMathPlateCurvLSCArray.h"
#include "KIVMathPlateCurvArray.h"

class KIVIMathPlateCurvLSCArrayImp final
    : public KIVMathPlateCurvArray<KIVIMathPlateCurvLSCArray, KIVMathPlateCurvLinearScalarConstraint> {
public:
    KIVIMathPlateCurvLSCArrayImp(int length, int dimension)
        : KIVMathPlateCurvArray("KIVIMathPlateCurvLSCArray", length, dimension) {}

    /* Fails on a null ppcs; the other overload takes a constraint already built. */
    int SetConstraint(int index, double tolerance, KIVIMathPlateCurvPPCArray* ppcs,
                      const KIVMathGridOfPoints& coeffs) override;
    int SetConstraint(int index, const KIVMathPlateCurvLinearScalarConstraint& constraint) override;
    int GetConstraint(int index, KIVMathPlateCurvLinearScalarConstraint*& constraint) const override;
    int GetPPCs(int index, KIVIMathPlateCurvPPCArray*& ppcs) const override;
    int GetCoeffs(int index, KIVMathGridOfPoints*& coeffs) const override;
};
