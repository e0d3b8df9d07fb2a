/*
 * Holds a solver's settings, loads, saved targets and last result, and answers questions about
 * that result. Setters store their values without solving anything, and those that check their
 * input leave the old value in place when they refuse it. The target methods write new values into
 * the loaded arrays themselves, so whoever shares an array sees the change. `_done` tells whether
 * the function is a valid result, while the conditioner and the basic solver, when present, supply
 * the figures about the linear system.
 */
#include "KIVMathMarshSolverPriv.h"

#include "KIVBasicMarshSolverImp.h"
#include "MarshCodes.h"
#include "MarshRecords.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

/// Gives every loaded pinpoint and member the value that `valueOf` returns for it.
template <class ValueOf>
void ChangeValues(const KIVMathMarshLoads& loads, ValueOf valueOf) {
    // Each constraint is changed in a copy and handed back through SetConstraint. Empty slots are
    // skipped, and `valueOf` runs exactly once for each remaining constraint, in loading order;
    // RestoreTarget depends on that because its callback steps through a list.
    loads.ForEachPointArray([&](KIVIMathMarshPPCArray& array) {
        for (int i = 0; i < array.GetNbConstraints(); ++i) {
            if (!array.GetConstraint(i)) continue;
            KIVMathMarshPinpointConstraint constraint = *array.GetConstraint(i);
            constraint.ChangeValue(valueOf(constraint));
            array.SetConstraint(i, constraint);
        }
    });
}

int ReportNotSupported() {
    return KIV_REPORT("This Marsh solver does not offer that operation", kiv::kNotSupported);
}

} // namespace

// The handler covers the whole body, so running out of memory gives the caller null instead of an
// exception.
KIVMathMarshBasicSolver* KIVCreateMathMarshBasicSolver(const KIVSoftwareConfiguration* configuration) try {
    return new KIVMathMarshSolverPriv(nullptr, configuration);
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVMathMarshSolverPriv::KIVMathMarshSolverPriv(const KIVMathTransformation* transformation,
                                               const KIVSoftwareConfiguration* configuration)
    : _function(new KIVMathMarshFunctionImp), _configuration(configuration) {
    if (transformation) _settings.transformation = *transformation;
}

// The function is copied as an object of its own, so a later solve of either solver cannot disturb
// the other. The conditioner and the basic solver are not copied: the copy can return its function
// at once, but its residual and condition number read 0 until it solves.
KIVMathMarshSolverPriv::KIVMathMarshSolverPriv(const KIVMathMarshSolverPriv& other)
    : KIVMathMarshSolver(other), _settings(other._settings), _loads(other._loads), _symPlane(other._symPlane),
      _progress(other._progress), _function(new KIVMathMarshFunctionImp(*other._function)),
      _configuration(other._configuration), _metric(other._metric), _preFunction(other._preFunction),
      _savedTargets(other._savedTargets), _done(other._done) {}

// Starts as an empty solver and takes over what the record holds. A record of another kind marks
// the stream as failed and leaves the solver empty and not done.
KIVMathMarshSolverPriv::KIVMathMarshSolverPriv(KIVMathStream& stream) : KIVMathMarshSolverPriv(nullptr, nullptr) {
    const KIVRef<KIVMathMarshFunction> record = kiv::ReadMarshFunction(stream);
    auto* function = dynamic_cast<KIVMathMarshFunctionImp*>(record.Get());
    if (!function) {
        stream.SetFailed();
        return;
    }
    _function = function;
    _done = function->IsFunctionOK();
    _settings.codeLevel = function->GetCodeLevel();
    _settings.multiQuadC = function->GetSetup().multiQuadC;
    _metric = function->GetSetup().metric;
    _preFunction = function->GetSetup().preFunction;
}

KIVMathMarshSolverPriv::~KIVMathMarshSolverPriv() = default;

// Combines the solved function with the present settings, which may have changed since the solve.
// NewFunction leaves out an inactive pre-function, so it is put back here for the stream
// constructor to find.
KIVRef<KIVMathMarshFunctionImp> KIVMathMarshSolverPriv::FunctionToStream() const {
    KIVMathMarshFunctionImp::Setup setup = NewFunction(nullptr)->GetSetup();
    setup.preFunction = _preFunction; // active or not
    KIVRef<KIVMathMarshFunctionImp> function = _function->CopyWith(std::move(setup));
    // The stream constructor takes `_done` from this flag, so an unfinished result must not be
    // written as a good one.
    if (!_done) function->ForceFunctionOK(false);
    return function;
}

bool KIVMathMarshSolverPriv::IsFunctionStreamable() const {
    return FunctionToStream()->IsStreamable(KIVZMDStreamVersionOfNZMDSaved());
}

int KIVMathMarshSolverPriv::StreamFunction(KIVMathStream& stream) const {
    return FunctionToStream()->Stream(stream);
}

unsigned char KIVMathMarshSolverPriv::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVMathMarshSolverPriv", "KIVMathMarshSolver", "KIVMathMarshBasicSolver"});
}

int KIVMathMarshSolverPriv::SetLevel(short codeLevel) {
    _settings.codeLevel = codeLevel;
    return 0;
}

int KIVMathMarshSolverPriv::SetKernelLevel(short kernelLevel) {
    _settings.kernelLevel = kernelLevel;
    return 0;
}

int KIVMathMarshSolverPriv::SetScaleMaxDim(double factor) {
    // The negated comparison also refuses NaN.
    if (!(factor > 0)) return KIV_REPORT_NULL(kiv::kNullInput);
    constexpr double kLargest = std::numeric_limits<int>::max();
    // Adding 0.5 rounds to the nearest integer. The limit is applied while the number is still a
    // double, because converting one beyond the range of int is undefined.
    _settings.loadLimit = static_cast<int>(std::min(kLoadsPerScaleMaxDim * factor + 0.5, kLargest));
    return 0;
}

int KIVMathMarshSolverPriv::SetMultiQuadC(double constant) {
    // Zero is a valid constant; negative, infinite and NaN values are refused.
    if (!(constant >= 0 && std::isfinite(constant))) return KIV_REPORT_NULL(kiv::kNullInput);
    _settings.multiQuadC = constant;
    return 0;
}

int KIVMathMarshSolverPriv::SetMetric(KIVMathMarshMetric* metric) {
    _metric = metric;
    return 0;
}

int KIVMathMarshSolverPriv::SetPreFunc(KIVMathMarshFunction* function) {
    _preFunction = function;
    return 0;
}

int KIVMathMarshSolverPriv::ActivatePreFunc(unsigned char active) {
    _settings.preFunctionActive = active;
    return 0;
}

int KIVMathMarshSolverPriv::FreezeScale(const KIVMathPoint& centre, double factor) {
    // Checked before anything is stored, so a refused call keeps the earlier frozen scale.
    if (const int code = kiv::CheckFrozenScale(centre, factor)) return code;
    _settings.frozenCentre = centre;
    _settings.frozenScale = factor;
    return 0;
}

// Forgets the loads, the plane, the saved targets and the result, but keeps the settings, the
// metric and the pre-function. The conditioner goes first because it was built from the loads and
// the function. A new function object replaces the old one, which stays intact for anyone still
// holding it.
void KIVMathMarshSolverPriv::Init() {
    _done = false;
    DropConditioner();
    _loads = {};
    _symPlane.reset();
    _savedTargets.reset();
    _function = new KIVMathMarshFunctionImp;
}

void KIVMathMarshSolverPriv::Load(KIVIMathMarshPPCArray* constraints) {
    if (constraints) _loads.pinpoints.emplace_back(constraints);
}

void KIVMathMarshSolverPriv::Load(KIVIMathMarshLXYZCArray* constraints) {
    if (constraints) _loads.linearXYZ.emplace_back(constraints);
}

void KIVMathMarshSolverPriv::Load(KIVIMathMarshLSCArray* constraints) {
    if (constraints) _loads.linearScalar.emplace_back(constraints);
}

int KIVMathMarshSolverPriv::ReplaceLoad(KIVIMathMarshPPCArray* loaded, KIVIMathMarshPPCArray* replacement) {
    // The position starts at 1, hence the subtraction below; 0 means that the array was never
    // loaded.
    const int position = LocatePPCA(loaded);
    if (position == 0 || !replacement) return KIV_REPORT_NULL(kiv::kNullInput);
    _loads.pinpoints[position - 1] = replacement;
    return 0;
}

int KIVMathMarshSolverPriv::LoadSymPlane(const KIVMathPlane* plane) {
    // A null plane therefore removes the symmetry.
    _symPlane.reset();
    if (plane) _symPlane = *plane;
    return 0;
}

int KIVMathMarshSolverPriv::SaveTarget() {
    _savedTargets.emplace();
    _loads.ForEachConstraint([&](const auto& constraint) { _savedTargets->push_back(constraint.Value()); });
    return 0;
}

int KIVMathMarshSolverPriv::RazTarget() {
    ChangeValues(_loads, [](const auto& constraint) { return constraint.IdentityValue(); });
    return 0;
}

// Values are handed back by position alone, so the walk that saved them and the one in
// ChangeValues must visit the constraints in the same order. The count is checked before any value
// changes: five saved targets for six constraints give kWrongState and leave the loads alone. The
// saved list is kept, so it can be restored again.
int KIVMathMarshSolverPriv::RestoreTarget() {
    std::size_t count = 0;
    _loads.ForEachConstraint([&](const auto&) { ++count; });
    if (!_savedTargets || _savedTargets->size() != count)
        return KIV_REPORT("No targets were saved for these loads", kiv::kWrongState);
    auto next = _savedTargets->begin();
    ChangeValues(_loads, [&](const auto&) { return *next++; });
    return 0;
}

const KIVMathMarshSolvingFunction* KIVMathMarshSolverPriv::GetFunction() const {
    return _done ? _function.Get() : nullptr;
}

int KIVMathMarshSolverPriv::GetOrder() const {
    return _function->GetOrder();
}

double KIVMathMarshSolverPriv::GetEnergy() const {
    return _function->GetEnergy();
}

double KIVMathMarshSolverPriv::GetRadiusMax() const {
    double radius = 0;
    for (const KIVMathPoint& centre : _function->GetScaledCenters())
        radius = std::max(radius, centre.AsVector().Norm());
    // The centres are in the scaled frame, and dividing by the scale brings the distance back to
    // the caller's units: a norm of 2 at scale 4 is 0.5.
    return _done ? radius / _function->GetScale() : 0;
}

double KIVMathMarshSolverPriv::GetResidu() const {
    return _basicSolver ? _basicSolver->GetResidual() : 0;
}

double KIVMathMarshSolverPriv::GetCondNumberMinorant() const {
    return _basicSolver ? _basicSolver->GetCondNumberMinorant() : 0;
}

unsigned char KIVMathMarshSolverPriv::IsContainLSC() const {
    int pinpointRows = 0, linearRows = 0, scalarRows = 0;
    if (_basicSolver) _basicSolver->GetNbConstraints(pinpointRows, linearRows, scalarRows);
    return scalarRows > 0;
}

int KIVMathMarshSolverPriv::GetConfusedCenter(KIVListValKIVMathPoint& points) const {
    if (!_conditioner) return KIV_REPORT_NULL(kiv::kNullInput);
    // Points are appended, so whatever the list already holds stays in it.
    for (const KIVMathPoint& point : _conditioner->GetEquations().mergedPoints) points.Append(point);
    return 0;
}

double KIVMathMarshSolverPriv::GetConfusion() const {
    if (!_done) return 0;
    // A solver that was copied or read from a stream can be done without having a conditioner; the
    // distance then comes from the settings. Both branches give it in the scaled frame, so the
    // division below applies to either.
    const double inFrame = _conditioner ? _conditioner->GetMergeDistanceInFrame()
                                        : kiv::MergeDistanceInFrame(_settings.mergeDistance, _settings.kernelScale);
    return inFrame / _function->GetScale();
}

double KIVMathMarshSolverPriv::GetMultiQuadC() const {
    const KIVMathMarshExternFunction* kernel = _function->GetExternFunction();
    // A constant set by the caller wins over the kernel's own, even when it is 0.
    return _settings.multiQuadC.value_or(kernel ? kernel->GetMultiQuadC() : 0);
}

unsigned char KIVMathMarshSolverPriv::IsUnderConstrained() const {
    return _basicSolver && _basicSolver->IsUnderConstrained();
}

int KIVMathMarshSolverPriv::Clone(KIVMathMarshSolver*& copy) const {
    // Cleared first so that the caller is not left with an old pointer after the failure.
    copy = nullptr;
    return ReportNotSupported();
}

int KIVMathMarshSolverPriv::KeepSolAndSecMember(int /*keep*/) {
    return ReportNotSupported();
}

int KIVMathMarshSolverPriv::GetSolAndSecMember(double*& /*solution*/, double*& /*secondMember*/, int& /*size*/,
                                               int& /*polySize*/, int* /*capacity*/) {
    return ReportNotSupported();
}

int KIVMathMarshSolverPriv::GetPolyPart(double*& /*coefficients*/, int& /*size*/) {
    return ReportNotSupported();
}

int KIVMathMarshSolverPriv::GetPolyWeight(double*& /*weights*/, int& /*size*/, double /*parameter*/) const {
    return ReportNotSupported();
}

int KIVMathMarshSolverPriv::Stream(KIVMathStream& /*stream*/) const {
    return ReportNotSupported();
}
