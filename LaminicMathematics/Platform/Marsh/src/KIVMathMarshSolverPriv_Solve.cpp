/*
 * Runs a solve from a kernel and the loads to a checked function. The SolveTI overloads store
 * their arguments and call Solve, which makes a new function, sets up the conditioner and the
 * basic solver, and runs them; SolveTIAgain repeats this with the last kernel and stored settings.
 * The basic solver works on a conditioner owned here, so it must be detached before that
 * conditioner is destroyed. `_done` becomes true only at the very end, so a failure at any step
 * leaves no result to fetch.
 */
#include "KIVBasicMarshSolverImp.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshCodes.h"
#include "MarshKernels.h"

#include <algorithm>
#include <new>

namespace {

constexpr double kMaxRelativeResidual = 1e-3;

int HighestDerivativeOrder(const KIVMathMarshLoads& loads) {
    int highest = 0;
    loads.ForEachConstraint([&](const KIVMathMarshPinpointConstraint& constraint) {
        // Constraints with orders out of range are passed over, so they do not raise the
        // smoothness asked of the kernel.
        if (constraint.Orders().IsWithin(KIVMathMarshPinpointConstraint::kMaxOrder))
            highest = std::max(highest, constraint.Orders().Total());
    });
    return highest;
}

/// The members of a linear constraint may get huge weights that cancel in the matrix but not in the function, so with
/// those the system's own residual proves nothing.
bool MeetsConstraints(const KIVBasicMarshSolverImp& solver, const KIVBasic2MarshCSTConditioner& conditioner) {
    // The tolerance follows the size of the targets: if the largest is 200, an error up to 0.2 is
    // accepted.
    const double tolerance = kMaxRelativeResidual * solver.GetLargestTarget();
    const KIVMarshEquations& equations = conditioner.GetEquations();
    const bool hasMembers = std::ssize(equations.centres) > equations.pinpointCount;
    return solver.GetResidual() <= tolerance && (!hasMembers || conditioner.IsMetWithin(tolerance));
}

} // namespace

int KIVMathMarshSolverPriv::SolveTI(int order, double tolerance) {
    // The upper bound is one above the highest supported order, so an excessive request still
    // reaches Solve as too high and is refused there instead of being lowered silently. Negative
    // orders become 0.
    const int bounded = std::clamp(order, 0, kiv::kMaxMarshOrder + 1);
    const auto kernel = kiv::CreateKernelOfOrder(bounded, _settings.multiQuadC, HighestDerivativeOrder(_loads));
    return SolveTI(kernel.Get(), 1, tolerance);
}

int KIVMathMarshSolverPriv::SolveTI(KIVMathMarshExternFunction* kernel, double scale, double tolerance) {
    _settings.kernelScale = scale;
    _settings.mergeDistance = tolerance;
    return Solve(kernel, false);
}

int KIVMathMarshSolverPriv::SolveTIAgain(unsigned char refactorise) {
    if (!_function->GetExternFunction()) return KIV_REPORT("There is no solve to repeat", kiv::kWrongState);
    // The earlier system can be reused only after a successful solve, and only if the caller does
    // not ask for a new factorisation.
    return Solve(_function->GetExternFunction(), _done && !refactorise);
}

KIVRef<KIVMathMarshFunctionImp> KIVMathMarshSolverPriv::NewFunction(KIVMathMarshExternFunction* kernel) const {
    return new KIVMathMarshFunctionImp({
        .kernel = kernel,
        .order = kernel ? std::max({kernel->GetOrder(), _settings.minimumOrder, 0}) : 0,
        .codeLevel = _settings.codeLevel,
        .multiQuadC = _settings.multiQuadC,
        .transformation = _settings.transformation,
        .metric = _metric,
        .preFunction = _settings.preFunctionActive ? _preFunction : nullptr,
        .configuration = _configuration,
    });
}

int KIVMathMarshSolverPriv::Solve(const KIVRef<KIVMathMarshExternFunction>& kernel, bool reuseSystem) try {
    _done = false;
    if (!reuseSystem) DropConditioner();
    const bool isTooHigh = kernel && std::max(kernel->GetOrder(), _settings.minimumOrder) > kiv::kMaxMarshOrder;
    _function = NewFunction(isTooHigh ? nullptr : kernel.Get()); // whoever holds the last result keeps it unchanged
    if (isTooHigh) return KIV_REPORT("The order is too high", kiv::kNotSupported);
    if (!kernel || !(kernel->GetSupport() > 0)) return KIV_REPORT_NULL(kiv::kNullInput);

    if (const int code = SetUpSystem()) return code;
    if (const int code = RunBasicSolver()) {
        // RunBasicSolver marks the function as good before it checks the constraints, so a failed
        // check has to take that back.
        _function->ForceFunctionOK(false);
        return code;
    }
    _function->SetEnergy(_basicSolver->GetEnergy());
    _done = true;
    if (_progress) _progress->SetProgressValue(1);
    return 0;
} catch (const std::bad_alloc&) {
    DropConditioner();
    return KIV_REPORT_NULL(kiv::kNullInput);
}

/// Builds the conditioner and attaches it. The factorisations of a previous one stay if they still serve.
int KIVMathMarshSolverPriv::SetUpSystem() {
    // Kept until the end of this method so that its matrix can be compared with the new one. It is
    // null unless Solve was asked to reuse the system, and the basic solver lets go of it before
    // it is destroyed on return.
    const std::unique_ptr<KIVBasic2MarshCSTConditioner> previous = std::move(_conditioner);
    if (_basicSolver) _basicSolver->ContinueWith(nullptr);

    int code = BuildConditionner(_settings.mergeDistance);
    if (code == 0) code = _conditioner ? _conditioner->Prepare() : KIV_REPORT_NULL(kiv::kNullInput);
    if (code != 0) {
        DropConditioner();
        return code;
    }
    if (previous && _basicSolver && _conditioner->HasSameMatrix(*previous)) {
        _basicSolver->ContinueWith(_conditioner.get());
        return 0;
    }
    code = BuildBasicSolver();
    // Success without a basic solver is turned into an error, because RunBasicSolver uses the
    // pointer unchecked.
    return code != 0 || _basicSolver ? code : KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVMathMarshSolverPriv::RunBasicSolver() {
    _basicSolver->GetOptions().keepSolution = _settings.keepSolution;
    _basicSolver->GetOptions().mute = _settings.mute;
    _basicSolver->SetProgressContext(_progress.Get());
    if (const int code = _conditioner->IsLSCType() ? _basicSolver->SolveTI3() : _basicSolver->SolveTI2()) return code;
    if (!_basicSolver->IsDone()) return kiv::kSolverFailure;
    _function->ForceFunctionOK(true);
    // Internal solves skip this check and accept the function as it is.
    if (!_settings.internalUse && !MeetsConstraints(*_basicSolver, *_conditioner))
        return KIV_REPORT("The Marsh system is too ill-conditioned to meet its constraints", kiv::kSolverFailure);
    return 0;
}

int KIVMathMarshSolverPriv::BuildConditionner(double mergeDistance) {
    InstallConditioner(std::make_unique<KIVBasic2MarshCSTConditioner>(
        _function.Get(), _settings.kernelScale, mergeDistance, _loads, GetSymPlane(), _settings.mute));
    return 0;
}

void KIVMathMarshSolverPriv::InstallConditioner(std::unique_ptr<KIVBasic2MarshCSTConditioner> conditioner) {
    // A scale of 0 means that none was frozen, and the conditioner then keeps its own choice.
    if (_settings.frozenScale > 0) conditioner->FreezeScale(_settings.frozenCentre, _settings.frozenScale);
    _conditioner = std::move(conditioner);
}

void KIVMathMarshSolverPriv::DropConditioner() {
    // The basic solver must drop its plain pointer before the object behind it goes.
    if (_basicSolver) _basicSolver->SetConditionner(nullptr);
    _conditioner.reset();
}

int KIVMathMarshSolverPriv::BuildBasicSolver() {
    if (_basicSolver)
        _basicSolver->SetConditionner(_conditioner.get());
    else
        _basicSolver = std::make_unique<KIVBasicMarshSolverImp>(_conditioner.get(), static_cast<short>(GetOrder()),
                                                                _settings.codeLevel, _settings.kernelLevel);
    return 0;
}
