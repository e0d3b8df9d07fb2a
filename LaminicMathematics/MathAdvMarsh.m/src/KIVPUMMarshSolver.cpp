/*
 * Holds the loads and settings of a partition-of-unity solver and answers queries by combining its
 * sub-solvers. Settings are stored and, for some, also passed on to the sub-solvers that exist.
 * Pinpoint arrays that a solve adds may sit behind the caller's in the same list, so code that
 * touches that list must keep them last and their count exact. Operations that cannot be offered
 * go through one helper that traces and returns a fixed answer.
 */
#include "KIVPUMMarshSolver.h"

#include "KIVMathMarshSolverFactories.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

#include <algorithm>
#include <new>

namespace {

/// Traces a line and gives the answer.
template <class Answer = int>
Answer Decline(const char* line, Answer answer = kiv::kFailure) {
    // The return type follows the second argument, which lets one helper serve functions returning
    // int, double or bool.
    KIVZMDOutput::GetOut() << line << '\n';
    return answer;
}

// Compares total orders, not directions: first derivatives in x and in y agree, with 1 each, while
// a value beside a first derivative is mixed, 0 against 1. Null members are skipped.
bool HasMixedOrders(const KIVIMathMarshPPCArray& members) {
    std::optional<int> order;
    for (int i = 0; i < members.GetNbConstraints(); ++i) {
        const KIVMathMarshPinpointConstraint* member = members.GetConstraint(i);
        if (!member) continue;
        if (order && *order != member->Orders().Total()) return true;
        order = member->Orders().Total();
    }
    return false;
}

} // namespace

// The try block covers the whole function and turns only a lack of memory into null; other
// exceptions reach the caller.
KIVMathMarshSolver* CreateKIVMathMarshSolverPUM(const KIVSoftwareConfiguration* configuration,
                                                const KIVMathMarshPUMOption* option) try {
    return new KIVPUMMarshSolver(configuration, option);
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVPUMMarshSolver::KIVPUMMarshSolver(const KIVSoftwareConfiguration* configuration, const KIVMathMarshPUMOption* option)
    : _option(option ? *option : KIVMathMarshPUMOption()), _configuration(configuration) {
    KIVZMDOutput::GetOut() << "--- Solver with partition of unity initialized ---" << '\n';
}

// The level is kept as well as passed on, because ForgetSolve destroys the present sub-solvers and
// their settings with them.
int KIVPUMMarshSolver::SetLevel(short codeLevel) {
    _codeLevel = codeLevel;
    for (const auto& [id, solver] : _subSolvers) solver->SetLevel(codeLevel);
    return 0;
}

int KIVPUMMarshSolver::SetKernelLevel(short kernelLevel) {
    _kernelLevel = kernelLevel;
    for (const auto& [id, solver] : _subSolvers) solver->SetKernelLevel(kernelLevel);
    return 0;
}

// While there are no sub-solvers, only a request not to mute is remembered; a request to mute then
// changes nothing.
void KIVPUMMarshSolver::SetMute(unsigned char mute) {
    if (_subSolvers.empty() && !mute) _doNotMute = true;
    for (const auto& [id, solver] : _subSolvers) solver->SetMute(mute);
}

int KIVPUMMarshSolver::SetScaleMaxDim(double factor) {
    _scaleMaxDim = factor;
    return 0;
}

int KIVPUMMarshSolver::SetMultiQuadC(double constant) {
    _multiQuadC = constant;
    for (const auto& [id, solver] : _subSolvers) solver->SetMultiQuadC(constant);
    return 0;
}

// A null function is accepted: the active flag still becomes true, but UsesPreFunction also asks
// for a function.
int KIVPUMMarshSolver::SetPreFunc(KIVMathMarshFunction* function) {
    _preFunction = function;
    _preFunctionActive = true; // unlike the direct solver, which waits for ActivatePreFunc
    return 0;
}

// Also switches which loads EffectiveLoads returns, and so where AddOwnPinpoints puts its arrays.
int KIVPUMMarshSolver::ActivatePreFunc(unsigned char active) {
    _preFunctionActive = active;
    return 0;
}

int KIVPUMMarshSolver::FreezeScale(const KIVMathPoint& centre, double factor) {
    // A refused centre or factor leaves the previous scale untouched.
    if (const int code = kiv::CheckFrozenScale(centre, factor)) return code;
    _frozenCentre = centre;
    _frozenScale = factor;
    _isScaleCallers = factor > 0;
    return 0;
}

// The request is not stored, so it reaches only sub-solvers that already exist; without one the
// call still returns 0. The first failure stops the loop, with the sub-solvers of lower id already
// changed.
int KIVPUMMarshSolver::KeepSolAndSecMember(int keep) {
    KIVZMDOutput::GetOut() << "For KeepSolAndSecMember, there are " << _subSolvers.size() << " solvers" << '\n';
    if (_subSolvers.empty()) return Decline("ERROR : No solver here", 0);
    for (const auto& [id, solver] : _subSolvers)
        if (const int code = solver->KeepSolAndSecMember(keep)) return code;
    return 0;
}

void KIVPUMMarshSolver::Init() {
    // Has to come before the loads are emptied: it pops the solve's own arrays off their end, and
    // popping from an empty vector is undefined.
    ForgetSolve();
    _loads = {};
    _pointCount = 0; // the box stays, so later loads are scaled about the centre of all that were ever loaded
    _preFunction = {};
    _preFunctionActive = _doNotMute = false;
    _multiQuadC.reset();
    _frozenScale = 0;
    _isScaleCallers = false;
}

void KIVPUMMarshSolver::ForgetSolve() {
    DropOwnPinpoints();
    _result = {};
    _subSolvers.clear();
    _problemIds.clear();
    _repartition = {};
    _geometry = {};
    _kernel = {};
    _corrected = {};
}

/// Returns the number of the array among the effective loads.
int KIVPUMMarshSolver::AddOwnPinpoints(KIVRef<KIVIMathMarshPPCArray> array) {
    EffectiveLoads().pinpoints.push_back(std::move(array));
    // Only _loads mixes the caller's arrays with the solve's own, so only there must they be
    // counted to be taken off again. _corrected is discarded as a whole.
    if (!UsesPreFunction()) ++_ownArrayCount;
    // Numbers start at 1: the first array pushed gets 1, and a reader of the repartition subtracts
    // 1 to index the list.
    return static_cast<int>(EffectiveLoads().pinpoints.size());
}

// With three arrays of the caller and two added by a solve, this pops two and leaves the count at
// 0, so calling it again does nothing.
void KIVPUMMarshSolver::DropOwnPinpoints() {
    for (; _ownArrayCount > 0; --_ownArrayCount) _loads.pinpoints.pop_back();
}

void KIVPUMMarshSolver::CountPoints(const KIVIMathMarshPPCArray& constraints) {
    // Counts every slot, including those of null constraints and of points that are not finite.
    _pointCount += constraints.GetNbConstraints();
    for (int i = 0; i < constraints.GetNbConstraints(); ++i) {
        const KIVMathMarshPinpointConstraint* constraint = constraints.GetConstraint(i);
        if (!constraint) {
            KIV_REPORT_NULL(kiv::kNullInput);
            return;
        }
        // A point that is not finite is kept out, since it would spoil the extent of the box for
        // all the others.
        if (constraint->Pnt().IsFinite()) _box.AddInside(constraint->PntConverted());
    }
}

void KIVPUMMarshSolver::Load(KIVIMathMarshPPCArray* constraints) {
    if (!constraints) return;
    // Own arrays must go first. Otherwise the new array would land behind them, and the next drop
    // would remove it in their place.
    DropOwnPinpoints();
    CountPoints(*constraints);
    _loads.pinpoints.emplace_back(constraints);
}

// One constraint of mixed orders refuses the whole array, which is then not stored; as Load
// returns nothing, the trace is the only sign. Own pinpoints need not be dropped here, because
// linear arrays live in separate lists.
template <class Array>
void KIVPUMMarshSolver::LoadLinear(Array* constraints, std::vector<KIVRef<Array>>& loaded, const char* refusal) {
    if (!constraints) return;
    for (int i = 0; i < constraints->GetNbConstraints(); ++i) {
        const KIVIMathMarshPPCArray* members = constraints->GetMembers(i);
        if (!members) continue;
        if (HasMixedOrders(*members)) {
            KIVZMDOutput::GetOut() << refusal << '\n';
            return;
        }
        CountPoints(*members);
    }
    loaded.emplace_back(constraints);
}

void KIVPUMMarshSolver::Load(KIVIMathMarshLXYZCArray* constraints) {
    LoadLinear(constraints, _loads.linearXYZ,
               "Linear xyz with different orders detected : we cannot handle this in partition of unity");
}

void KIVPUMMarshSolver::Load(KIVIMathMarshLSCArray* constraints) {
    LoadLinear(constraints, _loads.linearScalar,
               "Linear scalar with different orders detected : we cannot handle this in partition of unity yet");
}

unsigned char KIVPUMMarshSolver::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVPUMMarshSolver", "KIVMathMarshSolver", "KIVMathMarshBasicSolver"});
}

unsigned char KIVPUMMarshSolver::IsDone() const {
    if (_subSolvers.empty()) return Decline("no solver here", false);
    for (const auto& [id, solver] : _subSolvers)
        if (solver->NumberOfPunctualLoad() > 0 && !solver->IsDone())
            return Decline("there is one solver that is not done", false);
    return !_result.IsNull();
}

const KIVMathMarshSolvingFunction* KIVPUMMarshSolver::GetFunction() const {
    // A lone sub-solver needs no blending, so its own function is returned in place of the blend,
    // though only once a result exists. Before that the answer is null.
    return _result && _subSolvers.size() == 1 ? _subSolvers.begin()->second->GetFunction() : _result.Get();
}

double KIVPUMMarshSolver::GetEnergy() const {
    double sum = 0;
    for (const auto& [id, solver] : _subSolvers) sum += solver->GetEnergy();
    return sum;
}

// Takes the worst sub-solver as the figure for the whole: residuals of 1e-6 and 3e-4 give 3e-4.
// Without sub-solvers it traces and returns 0, so a 0 alone does not prove a good solve.
double KIVPUMMarshSolver::LargestOf(double (KIVMathMarshSolver::*figure)() const,
                                    const char* traceWithoutSolver) const {
    if (_subSolvers.empty()) return Decline(traceWithoutSolver, 0.0);
    double largest = 0;
    for (const auto& [id, solver] : _subSolvers) largest = std::max(largest, (*solver.*figure)());
    return largest;
}

double KIVPUMMarshSolver::GetResidu() const {
    return LargestOf(&KIVMathMarshSolver::GetResidu, "Impossible to get residu now");
}

double KIVPUMMarshSolver::GetCondNumberMinorant() const {
    return LargestOf(&KIVMathMarshSolver::GetCondNumberMinorant, "Impossible to get conditionment now");
}

int KIVPUMMarshSolver::SolveTIAgain(unsigned char /*refactorise*/) {
    return Decline("solveTIAgain not implemented");
}

int KIVPUMMarshSolver::Clone(KIVMathMarshSolver*& copy) const {
    // Cleared before the refusal, so that the caller is not left with an old pointer.
    copy = nullptr;
    return Decline("Cloning of this solver is not implemented");
}

int KIVPUMMarshSolver::ReplaceLoad(KIVIMathMarshPPCArray* /*loaded*/, KIVIMathMarshPPCArray* /*replacement*/) {
    return Decline("Replace Load not implemented");
}

int KIVPUMMarshSolver::LoadSymPlane(const KIVMathPlane* /*plane*/) {
    return Decline("Load of SymPlane not implemented");
}

int KIVPUMMarshSolver::SaveTarget() {
    return Decline("Save Target not implemented");
}

int KIVPUMMarshSolver::RazTarget() {
    return Decline("Raz Target not implemented");
}

int KIVPUMMarshSolver::RestoreTarget() {
    return Decline("Restore Target not implemented");
}

// The output arguments are not written, so a caller must test the code before using them.
int KIVPUMMarshSolver::GetSolAndSecMember(double*& /*solution*/, double*& /*secondMember*/, int& /*size*/,
                                          int& /*polySize*/, int* /*capacity*/) {
    return Decline("GetSolAndSecMember not implemented");
}

int KIVPUMMarshSolver::GetPolyPart(double*& /*coefficients*/, int& /*size*/) {
    return Decline("GetPolyPart not implemented");
}

int KIVPUMMarshSolver::GetPolyWeight(double*& /*weights*/, int& /*size*/, double /*parameter*/) const {
    return Decline("GetPolyWeight not implemented");
}

double KIVPUMMarshSolver::GetRadiusMax() const {
    return Decline("GetRadiusMax not implemented", -1.0);
}

int KIVPUMMarshSolver::GetConfusedCenter(KIVListValKIVMathPoint& /*points*/) const {
    return Decline("GetConfusedCenter not implemented");
}

double KIVPUMMarshSolver::GetConfusion() const {
    return Decline("GetConfusion not implemented", -1.0);
}

unsigned char KIVPUMMarshSolver::IsUnderConstrained() const {
    // Here false means that no answer is available, not that the constraints suffice.
    return Decline("IsUnderConstrained not implemented", false);
}

int KIVPUMMarshSolver::Stream(KIVMathStream& /*stream*/) const {
    return Decline("Stream not implemented");
}
