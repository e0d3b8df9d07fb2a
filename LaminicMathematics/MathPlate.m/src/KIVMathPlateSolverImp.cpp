/*
 * Solves for the plate function from the loaded pinpoint, linear-XYZ and linear-scalar
 * constraints. A full solve copies the constraints out of the arrays, scales the basis from their
 * bounding box, builds and factorises the system, and hands the coefficients to the shared
 * function once they pass a check. A repeated solve compares stored counters with those of the
 * arrays, and keeps the factorisation when only pinpoint values have changed. The arrays are held
 * as plain pointers and read again at each solve, so they must stay alive until RemoveAll.
 */
#include "KIVMathPlateSolverImp.h"

#include "KIVMathReport.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 9;
constexpr double kMinRatio = 1e-6;
constexpr double kMaxRatio = 1e6;
constexpr double kMinScale = 1e-10;
constexpr double kMinBoxWidth = 0.001;
constexpr double kFarBound = 1.23456e101;

void AppendPinpoints(const KIVIMathPlatePPCArray* array, kiv::PlatePinpoints& pinpoints) {
    const kiv::PlatePinpoints more = kiv::ReadPinpoints(array);
    pinpoints.insert(pinpoints.end(), more.begin(), more.end());
}

template <class LinearArray>
void AppendInnerPinpoints(const LinearArray& array, kiv::PlatePinpoints& pinpoints) {
    for (int i = 0; i < kiv::CountConstraints(array); ++i) AppendPinpoints(kiv::PinpointsOf(array, i), pinpoints);
}

template <class LinearArray>
void LoadLinear(LinearArray* array, std::vector<LinearArray*>& loaded, KIVMathPlateFunctionImp& function) {
    if (!array) return;
    kiv::PlatePinpoints pinpoints;
    AppendInnerPinpoints(*array, pinpoints);
    function.AddConstraints(pinpoints);
    loaded.push_back(array);
}

void FindBounds(const kiv::PlatePinpoints& pinpoints, int axis, double& low, double& high) {
    low = kFarBound;
    high = -kFarBound;
    for (const auto& pinpoint : pinpoints) {
        low = std::min(low, pinpoint.Pnt2d()[axis]);
        high = std::max(high, pinpoint.Pnt2d()[axis]);
    }
    // Widens a degenerate range about its middle: points that all lie at 5 give 4.9995 to 5.0005.
    // With no pinpoints the two far bounds cancel to a middle of 0, which gives -0.0005 to 0.0005.
    if (high - low < kMinBoxWidth) {
        const double middle = (low + high) / 2;
        low = middle - kMinBoxWidth / 2;
        high = middle + kMinBoxWidth / 2;
    }
}

} // namespace

KIVMathPlateSolver* CreateKIVMathPlateSolver() {
    return new KIVMathPlateSolverImp;
}

// The cast is unchecked, so the solver must come from CreateKIVMathPlateSolver. Null is accepted,
// as delete ignores it.
void RemoveKIVMathPlateSolver(const KIVMathPlateSolver* solver) {
    delete static_cast<const KIVMathPlateSolverImp*>(solver);
}

void KIVMathPlateSolverImp::Load(KIVIMathPlateLScalarCArray* array) {
    LoadLinear(array, _myLSCArrays, *_myFunction);
}

void KIVMathPlateSolverImp::Load(KIVIMathPlateLXYZCArray* array) {
    LoadLinear(array, _myLXYZArrays, *_myFunction);
}

void KIVMathPlateSolverImp::Load(KIVIMathPlatePPCArray* array) {
    if (!array) return;
    _myFunction->AddConstraints(kiv::ReadPinpoints(array));
    _myPPCArrays.push_back(array);
}

void KIVMathPlateSolverImp::RemoveAll() {
    _myFunction->Reset();
    _myPPCArrays = {};
    _myLSCArrays = {};
    _myLXYZArrays = {};
    _basis = {};
    DropFactorisations();
}

void KIVMathPlateSolverImp::GetUVBox(double& uMin, double& uMax, double& vMin, double& vMax) const {
    const kiv::PlatePinpoints centres = CollectCentres();
    FindBounds(centres, 0, uMin, uMax);
    FindBounds(centres, 1, vMin, vMax);
}

// The old system goes first, so a refused order, ratio or box leaves SolveTIAgain nothing to
// reuse. SetScales must succeed before Solve, because Rebuild copies the basis into the new
// system.
void KIVMathPlateSolverImp::SolveTI(int order, double ratio) try {
    DropFactorisations();
    _basis.SetOrder(order);
    _myFunction->Prepare(_basis, CollectCentres());
    // A NaN ratio fails these comparisons and is refused like one out of range.
    const bool isValid = order >= kMinOrder && order <= kMaxOrder && ratio >= kMinRatio && ratio <= kMaxRatio;
    if (isValid && GetNumberOfConstraints() > 0 && SetScales(ratio)) Solve(true);
} catch (const std::bad_alloc&) {
    GiveUpForMemory();
}

void KIVMathPlateSolverImp::SolveTIAgain() try {
    if (!IsDone() || !_system) return;
    // A structure change rebuilds the system. A value change alone needs only a new right-hand
    // side, unless linear arrays are loaded or no factorisation is left. Counter lists of
    // different lengths also compare unequal, so another pinpoint array counts as a structure
    // change.
    if (ReadCounters(&KIVIMathPlatePPCArray::GetStructureCounter) != _myPPCStructureCounters)
        Solve(true);
    else if (ReadCounters(&KIVIMathPlatePPCArray::GetValueCounter) != _myPPCValueCounters)
        Solve(!_myLSCArrays.empty() || !_myLXYZArrays.empty() || (!_myAlgoChol && !_myAlgoGauss));
} catch (const std::bad_alloc&) {
    GiveUpForMemory();
}

// What the system took is freed, and the loaded arrays stay, so that the solver can go on with fewer of them.
void KIVMathPlateSolverImp::GiveUpForMemory() {
    DropFactorisations();
    _myFunction->SetUnsolved();
    KIV_REPORT_NULL(kiv::kNullInput);
}

// The system numbers its centres by position in this list, so the order of the three loops must
// match the order in which KIVMathPlateSystem reads the arrays.
kiv::PlatePinpoints KIVMathPlateSolverImp::CollectCentres() const {
    kiv::PlatePinpoints centres;
    for (const auto* array : _myPPCArrays) AppendPinpoints(array, centres);
    for (const auto* array : _myLXYZArrays) AppendInnerPinpoints(*array, centres);
    for (const auto* array : _myLSCArrays) AppendInnerPinpoints(*array, centres);
    return centres;
}

std::vector<int> KIVMathPlateSolverImp::ReadCounters(Counter counter) const {
    std::vector<int> counters;
    for (const auto* array : _myPPCArrays) (array->*counter)(counters.emplace_back());
    return counters;
}

// Takes half the box as scale and stretches one axis, never shrinking either. A 2 by 2 box gives
// su = 4 and sv = 1 for a ratio of 4, and su = 1 and sv = 4 for a ratio of 0.25.
bool KIVMathPlateSolverImp::SetScales(double ratio) {
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    GetUVBox(uMin, uMax, vMin, vMax);
    const double su = (uMax - uMin) * 0.5 * std::max(ratio, 1.0);
    const double sv = (vMax - vMin) * 0.5 / std::min(ratio, 1.0);
    // FindBounds widens narrow boxes, but rounding can swallow that: near 1e17 adding 0.0005
    // changes nothing, the width is 0 and the solve is refused.
    if (!(su >= kMinScale && sv >= kMinScale)) return false;
    _basis.SetScales(su, sv);
    return true;
}

void KIVMathPlateSolverImp::DropFactorisations() {
    _myAlgoChol.reset();
    _myAlgoGauss.reset();
    _system.reset();
}

void KIVMathPlateSolverImp::Solve(bool toRebuild) {
    const kiv::PlatePinpoints current = CollectCentres();
    // Kept factors belong to the centres they were built from, so the function gets those and not
    // the current ones. Only the values of the current centres then enter, through the right-hand
    // side.
    _myFunction->Prepare(_basis, toRebuild ? current : _system->Centres());
    if (toRebuild) Rebuild(current);

    auto coefficients = FindCoefficients(_system->BuildSecMember(current));
    // On failure the counters keep their old state and no solution is set.
    if (!coefficients) return;
    _myPPCStructureCounters = ReadCounters(&KIVIMathPlatePPCArray::GetStructureCounter);
    _myPPCValueCounters = ReadCounters(&KIVIMathPlatePPCArray::GetValueCounter);
    _myFunction->SetSolution(_system->Centres(), std::move(*coefficients));
}

// The Cholesky solver does not look at its residual. The Gauss solver does, but also refuses sound solutions: it counts
// the side conditions, whose rounding grows with the monomials of a box away from the origin.
std::optional<std::vector<KIVgp_XYZ>> KIVMathPlateSolverImp::FindCoefficients(const std::vector<double>& rhs) const {
    const KIVMathMatrixSolver* const factors = _myAlgoChol ? _myAlgoChol.get() : _myAlgoGauss.get();
    if (!factors) return std::nullopt;
    std::vector<double> unknowns(rhs.size());
    // Without linear-scalar rows one block matrix serves x, y and z: with a block of 7, the 21
    // numbers are three right-hand sides. With such rows the coordinates are coupled and there is
    // a single one.
    const int code = factors->Solve(rhs.data(), unknowns.data(), _myLSCArrays.empty() ? 3 : 1);
    if (code == KIVMathMatrixSolver::kOutOfMemory) throw std::bad_alloc(); // for SolveTI and SolveTIAgain to report
    const bool isSolved = code == 0;
    std::vector<KIVgp_XYZ> coefficients = _system->DistributeSolution(unknowns);
    // The full check evaluates every centre against every kernel, so it runs only when the Gauss
    // solver has refused.
    const bool isSound = _myAlgoChol ? isSolved && _system->MeetsHardestConstraint(rhs, coefficients)
                                     : isSolved || _system->MeetsConstraints(rhs, coefficients);
    return isSound ? std::optional(std::move(coefficients)) : std::nullopt;
}

void KIVMathPlateSolverImp::Rebuild(const kiv::PlatePinpoints& centres) {
    DropFactorisations();
    int nPPC = 0;
    for (const auto* array : _myPPCArrays) nPPC += kiv::CountPinpoints(array);
    _system.emplace(_basis, centres, nPPC, _myLXYZArrays, _myLSCArrays);
    if (!_myLSCArrays.empty())
        SolveTI3();
    else if (!_myLXYZArrays.empty())
        SolveTI2();
    else
        SolveTI1();
}
