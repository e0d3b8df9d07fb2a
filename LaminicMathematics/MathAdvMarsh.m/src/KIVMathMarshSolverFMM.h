/*
 * Adds to the common solver a tolerance, a Clone that is refused, and the step that builds the
 * multipole solver or renews its conditioner.
 */
#pragma once

#include "KIVMathMarshSolverPriv.h"

/// The fast-multipole solver: the base with a KIVFMMMarshSolverImp.
class KIVMathMarshSolverFMM final : public KIVMathMarshSolverPriv {
public:
    KIVMathMarshSolverFMM(const KIVMathTransformation* transformation, const KIVSoftwareConfiguration* configuration,
                          double tolerance);

    int Clone(KIVMathMarshSolver*& copy) const override;

private:
    int BuildBasicSolver() override;

    double _tolerance;
};
