#pragma once

#include "KIVMathMxNFullMatrix.h"
#include "KIVMathPlateLinearConstraint.h"

/// An element of KIVIMathPlateLXYZCArray.
class KIVMathPlateLinearXYZConstraint : public KIVMathPlateLinearConstraint<KIVMathMxNFullMatrix> {
public:
    using KIVMathPlateLinearConstraint::KIVMathPlateLinearConstraint;

    /// Zero pinpoint constraints and a zero matrix.
    KIVMathPlateLinearXYZConstraint(int rows, int nPPC)
        : KIVMathPlateLinearConstraint(kiv::NewPlateArray<KIVIMathPlatePPCArrayImp>(nPPC),
                                       KIVMathMxNFullMatrix(rows, nPPC, 0.0)) {}

    void SetPPC(int index, const KIVMathPlatePinpointConstraint& ppc) {
        if (GetPPCs()) GetPPCs()->SetPPC(index, ppc);
    }
    void SetCoef(int row, int column, double value) {
        if (GetCoefficients()) GetCoefficients()->SetCoef(row, column, value);
    }
};
