#pragma once

#include "KIVBasicMarshSolverImp.h"
#include "KIVMarshSparseMatrix.h"
#include "KIVMathMarshCSTConditioner.h"

class KIVMathStream;

/// The basic solver behind the direct solver. It adds sparse systems, an estimate of the condition number, and the
/// coupled solve of linear-scalar constraints, with a regularised recovery when its factorisation fails.
class KIVAdvMarshSolverImp final : public KIVBasicMarshSolverImp {
public:
    KIVAdvMarshSolverImp(KIVMathMarshCSTConditioner* conditioner, short order, short codeLevel, short kernelLevel)
        : KIVBasicMarshSolverImp(conditioner, order, codeLevel, kernelLevel) {}
    explicit KIVAdvMarshSolverImp(const KIVBasicMarshSolverImp& other) : KIVBasicMarshSolverImp(other) {}

    int SolveTI3() override;
    int FillMatrix() override;
    int BuildAlgoChol1(int& rank) override;
    int AllocateMatrices() override;
    int AllocateSecondMember(double*& buffer) override;
    int MultiplyMatrix(const double* x, double* y, short first) override;
    int UpdateConditionEstimate(const double* x, const double* y, short first) override;

    /// As KIVMathMarshSolver describes them.
    int GetPolyPart(double*& coefficients, int& size) const;
    int GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize, int* capacity);

    /// The levels, sizes and flags; no matrix. A failed read shows on the stream.
    void Stream(KIVMathStream& stream) const;
    void Read(KIVMathStream& stream);

private:
    /// Null without a conditioner.
    KIVMathMarshCSTConditioner* Conditioner() const { return dynamic_cast<KIVMathMarshCSTConditioner*>(_conditioner); }

    std::unique_ptr<CondPositiveChol> NewCondPositiveChol2(int dimension, KIVMarshSparseMatrix& matrix);
    std::unique_ptr<CondPositiveChol> NewCondPositiveChol3(int dimension, const KIVMathNxNFullSymMatrix& matrix,
                                                           double tolerance);
    double EstimateCondition(const double* x, const double* y, short first) const;

    int FactoriseCoupled();
    int Recover();

    std::array<std::unique_ptr<KIVMarshSparseMatrix>, 2> _sparse;
};
