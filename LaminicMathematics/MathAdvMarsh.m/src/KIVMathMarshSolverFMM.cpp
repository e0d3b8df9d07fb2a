/*
 * Creates and configures the multipole variant of the solver. The settings made by the factory and
 * the constructor are read later, when BuildBasicSolver makes the iterative solver or hands an
 * existing one a new conditioner.
 */
#include "KIVMathMarshSolverFMM.h"

#include "KIVFMMMarshSolverImp.h"
#include "KIVMathMarshSolverFactories.h"
#include "KIVMathReport.h"

#include <new>

// The caller receives a raw pointer to a new solver, or null when memory runs out; other
// exceptions pass through.
KIVMathMarshSolver* CreateKIVMathMarshSolverFMM(const KIVSoftwareConfiguration* configuration, double tolerance,
                                                const KIVMathTransformation* transformation, int threads) try {
    constexpr double kScaleMaxDim = 300.0;
    auto* solver = new KIVMathMarshSolverFMM(transformation, configuration, tolerance);
    solver->SetScaleMaxDim(kScaleMaxDim);
    solver->SetNbMaxThreads(threads);
    return solver;
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVMathMarshSolverFMM::KIVMathMarshSolverFMM(const KIVMathTransformation* transformation,
                                             const KIVSoftwareConfiguration* configuration, double tolerance)
    : KIVMathMarshSolverPriv(transformation, configuration), _tolerance(tolerance) {
    SetMinimumOrder(1);   // the conjugate gradient needs a polynomial part
    SetInternalUse(true); // and judges the residual itself, against the tolerance
}

int KIVMathMarshSolverFMM::Clone(KIVMathMarshSolver*& copy) const {
    // Cleared even though the call fails, so that no old pointer is left with the caller.
    copy = nullptr;
    return KIV_REPORT("Clone Not implemented", kiv::kNotSupported);
}

int KIVMathMarshSolverFMM::BuildBasicSolver() {
    if (_basicSolver) {
        // A kept solver gets only the conditioner here; the order, tolerance, levels and thread
        // count are those it was built with.
        _basicSolver->SetConditionner(_conditioner.get());
        return 0;
    }
    _basicSolver =
        std::make_unique<KIVFMMMarshSolverImp>(_conditioner.get(), static_cast<short>(GetOrder()), _tolerance,
                                               _function->GetCodeLevel(), _settings.kernelLevel, GetNbMaxThreads());
    _basicSolver->SetProgressContext(_progress.Get());
    return 0;
}
