#pragma once

#include "KIVMathMarshSolverPriv.h"

class KIVAdvMarshSolverImp;

/// The direct solver: the base with a KIVMathMarshCSTConditioner and a KIVAdvMarshSolverImp, both of which the base
/// owns, and with cloning and streaming.
class KIVMathMarshSolverImp final : public KIVMathMarshSolverPriv {
public:
    KIVMathMarshSolverImp(const KIVMathTransformation* transformation, const KIVSoftwareConfiguration* configuration)
        : KIVMathMarshSolverPriv(transformation, configuration) {}
    /// Keeps what could be read; a failure shows on the stream.
    explicit KIVMathMarshSolverImp(KIVMathStream& stream);

    int Clone(KIVMathMarshSolver*& copy) const override;
    int KeepSolAndSecMember(int keep) override;
    int GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize, int* capacity) override;
    int GetPolyPart(double*& coefficients, int& size) override;
    unsigned char IsStreamable() const override;
    int Stream(KIVMathStream& stream) const override;

private:
    KIVMathMarshSolverImp(const KIVMathMarshSolverImp& other);

    int BuildConditionner(double mergeDistance) override;
    int BuildBasicSolver() override;

    /// Null before the first solve.
    KIVAdvMarshSolverImp* BasicSolver() const;

    void WriteSettings(KIVMathStream& stream) const;
    void ReadSettings(KIVMathStream& stream);
};
