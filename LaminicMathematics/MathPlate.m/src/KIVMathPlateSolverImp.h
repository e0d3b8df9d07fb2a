#pragma once

#include "KIVMathMatrixSolver.h"
#include "KIVMathPlateFunctionImp.h"
#include "KIVMathPlateSolver.h"
#include "KIVMathPlateSystem.h"

#include <memory>
#include <optional>

class KIVMathPlateSolverImp final : public KIVMathPlateSolver {
public:
    KIVMathPlateSolverImp() = default;
    ~KIVMathPlateSolverImp() { _myFunction->Reset(); }

    void Load(KIVIMathPlateLScalarCArray* array) override;
    void Load(KIVIMathPlateLXYZCArray* array) override;
    void Load(KIVIMathPlatePPCArray* array) override;
    void SolveTI(int order, double ratio) override;
    void SolveTIAgain() override;
    bool IsDone() const override { return _myFunction->IsDone(); }
    void RemoveAll() override;
    KIVMathPlateFunction* GetFunction() override { return _myFunction.Get(); }
    void GetUVBox(double& uMin, double& uMax, double& vMin, double& vMax) const override;
    int GetNumberOfConstraints() const override { return _myFunction->NbCentres(); }

private:
    using Counter = int (KIVIMathPlatePPCArray::*)(int&) const;

    /// Every pinpoint constraint as it is now, in the order of the function's centres.
    kiv::PlatePinpoints CollectCentres() const;
    std::vector<int> ReadCounters(Counter counter) const;
    bool SetScales(double ratio);
    void DropFactorisations();
    /// After memory ran out: not done, one report.
    void GiveUpForMemory();
    void Solve(bool toRebuild);
    void Rebuild(const kiv::PlatePinpoints& centres);
    /// Nothing when there is no factorisation, or its solution misses the constraints. Throws std::bad_alloc when
    /// memory runs out.
    std::optional<std::vector<KIVgp_XYZ>> FindCoefficients(const std::vector<double>& rhs) const;

    // These three assemble and factorise: pinpoint constraints alone, with linear-XYZ ones, with linear-scalar ones.
    void SolveTI1();
    void SolveTI2();
    void SolveTI3();
    void FactoriseLinear(KIVMathNxNFullSymMatrix system, int nbBlocks, const char* retryMessage);

    // Counted, so that a quick evaluator that outlives the solver finds an empty function rather than none.
    KIVRef<KIVMathPlateFunctionImp> _myFunction = new KIVMathPlateFunctionImp;
    std::vector<KIVIMathPlatePPCArray*> _myPPCArrays;
    std::vector<KIVIMathPlateLScalarCArray*> _myLSCArrays;
    std::vector<KIVIMathPlateLXYZCArray*> _myLXYZArrays;

    // The last solve. It is kept apart from the function, which the caller may overwrite.
    KIVMathPlateBasis _basis;
    std::vector<int> _myPPCStructureCounters;
    std::vector<int> _myPPCValueCounters;
    std::optional<KIVMathPlateSystem> _system;
    std::unique_ptr<KIVMathMatrixSolver> _myAlgoChol; // each is null unless it is done
    std::unique_ptr<KIVMathMatrixSolver> _myAlgoGauss;
};
