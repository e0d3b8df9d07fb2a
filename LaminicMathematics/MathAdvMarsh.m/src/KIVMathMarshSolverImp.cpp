/*
 * Creates the direct solver, afresh, from a stream or as a clone, and supplies the conditioner and
 * basic solver it works with. The basic solver is made on first need and then kept, so the calls
 * that fetch results report an error until it exists.
 */
#include "KIVMathMarshSolverImp.h"

#include "KIVAdvMarshSolverImp.h"
#include "KIVMathMarshSolverFactories.h"
#include "KIVMathReport.h"

#include <memory>
#include <new>

KIVMathMarshSolver* CreateKIVMathMarshSolver(const KIVSoftwareConfiguration* configuration,
                                             const KIVMathTransformation* transformation) try {
    return new KIVMathMarshSolverImp(transformation, configuration);
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVMathMarshSolver* CreateKIVMathMarshSolver(KIVMathStream& stream) try {
    auto solver = std::make_unique<KIVMathMarshSolverImp>(stream);
    // The constructor keeps what it could read, so the stream decides: on failure the unique_ptr
    // deletes the partial solver, otherwise the caller takes it over.
    return stream.IsFailed() ? nullptr : solver.release();
} catch (const std::bad_alloc&) {
    // Marks the stream, so that running out of memory shows there like a failed read.
    stream.SetFailed();
    return nullptr;
}

// The copy gets a basic solver of its own, if there is one to copy.
KIVMathMarshSolverImp::KIVMathMarshSolverImp(const KIVMathMarshSolverImp& other) : KIVMathMarshSolverPriv(other) {
    if (other._basicSolver) _basicSolver = std::make_unique<KIVAdvMarshSolverImp>(*other._basicSolver);
}

int KIVMathMarshSolverImp::Clone(KIVMathMarshSolver*& copy) const try {
    // Cleared first, so a failed allocation leaves null.
    copy = nullptr;
    copy = new KIVMathMarshSolverImp(*this);
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

KIVAdvMarshSolverImp* KIVMathMarshSolverImp::BasicSolver() const {
    // The cast is unchecked: whatever _basicSolver holds must be of this type, as BuildBasicSolver
    // ensures.
    return static_cast<KIVAdvMarshSolverImp*>(_basicSolver.get());
}

int KIVMathMarshSolverImp::BuildConditionner(double mergeDistance) {
    InstallConditioner(std::make_unique<KIVMathMarshCSTConditioner>(
        _function.Get(), _settings.kernelScale, mergeDistance, _loads, GetSymPlane(), _settings.mute));
    return 0;
}

int KIVMathMarshSolverImp::BuildBasicSolver() {
    // The order and levels are read only on creation. The conditioner starts as null and is set
    // below in both cases, since it may have been replaced since the last call.
    if (!_basicSolver)
        _basicSolver = std::make_unique<KIVAdvMarshSolverImp>(nullptr, static_cast<short>(GetOrder()),
                                                              _settings.codeLevel, _settings.kernelLevel);
    _basicSolver->SetConditionner(_conditioner.get());
    return 0;
}

int KIVMathMarshSolverImp::KeepSolAndSecMember(int keep) {
    // Any value but 0 turns keeping on, -1 included.
    _settings.keepSolution = keep != 0;
    return 0;
}

int KIVMathMarshSolverImp::GetSolAndSecMember(double*& solution, double*& secondMember, int& size, int& polySize,
                                              int* capacity) {
    // Before the basic solver exists, the output arguments stay untouched.
    if (!_basicSolver) return KIV_REPORT_NULL(kiv::kNullInput);
    return BasicSolver()->GetSolAndSecMember(solution, secondMember, size, polySize, capacity);
}

int KIVMathMarshSolverImp::GetPolyPart(double*& coefficients, int& size) {
    return _basicSolver ? BasicSolver()->GetPolyPart(coefficients, size) : KIV_REPORT_NULL(kiv::kNullInput);
}
