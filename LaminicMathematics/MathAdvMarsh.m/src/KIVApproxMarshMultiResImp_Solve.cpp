/*
 * Solves one level of a multi-level approximation and adds its function to the running result.
 * Solve picks the first kind of solver and may try again with another. Solve2 makes one attempt:
 * it gathers the flagged points and constraints, creates and configures a solver, runs it and
 * hands its function to AddToResult. Level 1 has to come first, because RunSolver takes from it
 * the _scale that sizes the kernels of later levels, and because later solvers receive the result
 * so far as a known function.
 */
#include "KIVApproxMarshMultiResImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"
#include "KIVMathMarshSolverFactories.h"
#include "KIVMathMarshSolverPriv.h"
#include "KIVMathReport.h"
#include "KIVechTimer.h"

#include <algorithm>

namespace {

constexpr int kMinMultipoleSize = 1501; // below this a direct solve is cheaper
constexpr int kMaxMultipoleOrder = 2;
// Compared with level.count, whereas kMinPUMSize is compared with all points and constraints,
// flagged or not.
constexpr int kMinPUMRetrySize = 2897;
constexpr int kMinPUMSize = 2001;
constexpr int kMinPUMStructuralSize = 1001;
constexpr int kMaxPointsPerDomain = 400;
constexpr double kPUMCovering = 0.25;
constexpr short kCodeLevel = 12;
constexpr double kSupportFactor = 16; // level radii in the support of the later levels' kernel
constexpr double kMergeShareOfRadius = 0.061;
constexpr double kMaxMergeDistance = 0.001; // scaled
constexpr double kLowOrderMultiQuadC = 0.01;
constexpr double kEvaluationsPerTolerance = 3.01;

/// Null when that fails.
KIVRef<KIVMathMarshFunction> CloneOf(const KIVMathMarshFunction* function) {
    KIVMathMarshFunction* copy = nullptr;
    // A null function counts as a failure too, so AddToResult can push a clone unchecked and find
    // the null in its loop.
    const bool cloned = function && function->Clone(copy, 0) == 0;
    const KIVRef<KIVMathMarshFunction> clone = copy;
    return cloned ? clone : nullptr;
}

} // namespace

int KIVApproxMarshMultiResImp::Solve(Level& level) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    KIVechTimer timer;
    timer._Start();
    const bool wantMultipole =
        _orderForSolve <= kMaxMultipoleOrder && level.count >= kMinMultipoleSize && _constraintCount == 0;
    int code = Solve2(level, wantMultipole, false);
    // _retryIsAllowed has to be read after the first attempt, because CreateSolver can set it
    // there. Solve2 updates level.count last, so a failed attempt leaves it intact for the size
    // test below: 2000 does not force the partition of unity, 3000 does. Negative codes are not
    // tried again.
    if (code > 0 && _retryIsAllowed && wantMultipole) {
        const bool forcePUM = level.count >= kMinPUMRetrySize;
        out << (forcePUM ? "Solve New try (with PUM!)" : "Solve New try (withMatrix!)") << '\n';
        code = Solve2(level, false, forcePUM);
        if (code == 0) out << "Solve New try Succedeed !" << '\n';
    }
    if (code != 0) KIV_REPORT("*** Solve Error ***", code);
    out << "Solve Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    return code;
}

int KIVApproxMarshMultiResImp::Solve2(Level& level, bool wantMultipole, bool forcePUM) {
    // The arrays are declared before the solver and so outlive it: locals are destroyed in reverse
    // order, and Load receives plain pointers to them.
    const KIVRef<KIVIMathMarshPPCArray> pinpoints = LoadPPC(level);
    const KIVMathMarshLoads structural = LoadStructuralData(level);
    const std::unique_ptr<KIVMathMarshSolver> solver = CreateSolver(wantMultipole, forcePUM);
    if (!pinpoints || !solver) return KIV_REPORT_NULL(kiv::kNullInput);

    // Nobody knows how many levels will follow, so each takes half of what is left.
    const double progressEnd = level.number == _maxLevel ? 1 : 0.5 * (level.progressStart + 1);
    Configure(*solver, level, progressEnd);
    // This moves on before the solve, so a second attempt at the same level starts from here. From
    // 0, and not on the last level, the first attempt covers 0 to 0.5 and the second 0.5 to 0.75.
    level.progressStart = progressEnd;

    if (_pointCount > 0) solver->Load(pinpoints.Get());
    for (const auto& array : structural.pinpoints) solver->Load(array.Get());
    for (const auto& array : structural.linearXYZ) solver->Load(array.Get());
    if (const int code = RunSolver(*solver, level)) return KIV_REPORT("Solve2 Error ", code);
    if (const int code = AddToResult(solver->GetResult(), level)) return code;
    level.count = pinpoints->GetNbConstraints();
    return 0;
}

/// One pinpoint per point in use; null when memory runs out.
KIVRef<KIVIMathMarshPPCArray> KIVApproxMarshMultiResImp::LoadPPC(const Level& level) const {
    const auto targetOf = [&](int i) {
        return KIVMathVector(_smoothedValues.empty() ? _targets[i].x : _smoothedValues[i], _targets[i].y,
                             _targets[i].z);
    };
    // The array is sized by flags equal to 1 but filled for nonzero flags, so flags have to be 0
    // or 1 for the two to agree.
    const auto count = std::count(level.flags.begin(), level.flags.begin() + _pointCount, 1);
    auto array = KIVRef<KIVIMathMarshPPCArray>::Adopt(CreateMarshPPCArray(static_cast<int>(count)));
    for (int i = 0, place = 0; array && i < _pointCount; ++i) {
        if (!level.flags[i]) continue;
        KIVMathVector point = _points[i].AsVector(), target = targetOf(i);
        // The neighbour lists are indexed by place, the rank among the points in use, and not by
        // i. A list of three turns point and target into means over four terms, hence the division
        // by size plus one; a list of one is ignored.
        if (!level.neighbours.empty() && level.neighbours[place].Size() > 1) {
            for (const int other : level.neighbours[place]) {
                point += _points[other].AsVector();
                target += targetOf(other);
            }
            point /= level.neighbours[place].Size() + 1;
            target /= level.neighbours[place].Size() + 1;
        }
        array->SetConstraint(place++, {point, target});
    }
    return array;
}

/// A constraint that cannot be generated says so, and is left out.
KIVMathMarshLoads KIVApproxMarshMultiResImp::LoadStructuralData(const Level& level) const {
    KIVMathMarshLoads loads;
    for (int i = 0; i < _constraintCount; ++i) {
        // The flags of the constraints follow those of the points: with 100 points, constraint 0
        // has flag 100.
        if (!level.flags[_pointCount + i]) continue;
        KIVIMathMarshPPCArray* pinpoints = nullptr;
        KIVIMathMarshLXYZCArray* linear = nullptr;
        const int code = _constraints[i].GenerateConstraint(pinpoints, linear);
        // Both arrays are adopted before the code is tested, so that what a failed call may have
        // produced is released as well.
        const auto heldPinpoints = KIVRef<KIVIMathMarshPPCArray>::Adopt(pinpoints);
        const auto heldLinear = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(linear);
        if (code == 0 && pinpoints) loads.pinpoints.push_back(heldPinpoints);
        if (code == 0 && linear) loads.linearXYZ.push_back(heldLinear);
    }
    return loads;
}

/// Forcing the partition of unity has an effect only while it is switched on.
std::unique_ptr<KIVMathMarshSolver> KIVApproxMarshMultiResImp::CreateSolver(bool wantMultipole, bool forcePUM) {
    using Solver = std::unique_ptr<KIVMathMarshSolver>;
    if (_usePUM) {
        _retryIsAllowed = true;
        const int size = _pointCount + _constraintCount;
        KIVZMDOutput& out = KIVZMDOutput::GetOut() << "KIVApproxMarshMultiResImp::Solve2";
        // Once chosen, the partition of unity takes precedence over wantMultipole. The domain size
        // is a ninth of the total, up to the cap: 2001 constraints give 222 per domain, and from
        // 3596 on it stays at 400.
        if (size >= kMinPUMSize || _constraintCount >= kMinPUMStructuralSize || forcePUM) {
            KIVMathMarshPUMOption option;
            option.SetNbPointsByBox(std::min(static_cast<int>(std::lround(size / 9.0)), kMaxPointsPerDomain));
            option.SetCovering(kPUMCovering);
            out << " PUM Solver with " << option.nbPointsByBox() << " constraints per domain." << '\n';
            return Solver(CreateKIVMathMarshSolverPUM(nullptr, &option));
        }
        out << " PUM is desactivated ! Would not be efficient for " << size << " constraints. " << '\n';
    }
    return Solver(wantMultipole ? CreateKIVMathMarshSolverFMM(nullptr, _tolAbsolute, nullptr, _nbMaxThreads)
                                : CreateKIVMathMarshSolver(nullptr, nullptr));
}

void KIVApproxMarshMultiResImp::Configure(KIVMathMarshSolver& solver, const Level& level, double progressEnd) const {
    if (_frozenRadius != 0) solver.FreezeScale(_frozenCentre, _frozenRadius);
    solver.SetLevel(kCodeLevel);
    // From the second level on, the result includes the jump.
    if (KIVMathMarshFunction* known = level.number == 1 ? _jump.Get() : _result.Get()) {
        solver.SetPreFunc(known);
        solver.ActivatePreFunc(1);
    }
    // This test also guards the static_cast below, which is valid for that class alone.
    if (!solver.IsAKindOf("KIVMathMarshSolverPriv")) return; // a partition of unity, which never comes with a metric

    auto& single = static_cast<KIVMathMarshSolverPriv&>(solver);
    single.SetScaleMaxDim(_scaleMaxDim + 1);
    single.SetMetric(_metric.Get());
    single.SetInternalUse(true);
    if (_progress)
        single.SetProgressContext(new KIVMathProgressContext(_progress.Get(), level.progressStart, progressEnd));
}

int KIVApproxMarshMultiResImp::RunSolver(KIVMathMarshSolver& solver, const Level& level) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    const double scale = _kernelScale / _anisotropyScale;
    // The smaller bound wins. With scale 1, a radius of 0.01 box diagonals gives 0.00061, while
    // 0.05 would give 0.00305 and is cut to 0.001.
    const double merge = std::min(scale * kMergeShareOfRadius * _radius / _boxDiagonal, scale * kMaxMergeDistance);
    out << "Epsilon Merge = " << merge << '\n';

    if (level.number > 1) {
        const double support = level.radius * kSupportFactor * _scale;
        out << "CreateKIVMathMarshWedlandFunction : lambda = " << support << '\n' << " _Scale = " << _scale << '\n';
        return solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, support, 1), scale, merge);
    }
    // A positive _ccFactor takes precedence, and orders up to 1 fall back on the small constant.
    // For order 2 without a factor the solver keeps its own setting.
    if (_ccFactor > 0 || _orderForSolve <= 1) solver.SetMultiQuadC(_ccFactor > 0 ? _ccFactor : kLowOrderMultiQuadC);
    const int code =
        _externalKernel ? solver.SolveTI(_externalKernel.Get(), scale, merge) : solver.SolveTI(_orderForSolve, merge);
    // Later levels multiply their support by this value, so it is stored on success alone, when
    // the solver has a function to ask.
    if (code == 0) _scale = solver.GetFunction()->GetScale();
    return code;
}

int KIVApproxMarshMultiResImp::AddToResult(const KIVMathMarshFunction* function, const Level& level) {
    // Work goes on in local lists, and the members change at the very end. A failed clone
    // therefore leaves the previous result intact, and a second attempt at level 1 does not add
    // the jump twice.
    std::vector<KIVRef<KIVMathMarshFunction>> functions = _levelFunctions;
    if (level.number == 1 && _jump) functions.push_back(_jump);
    functions.push_back(CloneOf(function));

    std::vector<KIVRef<KIVMathMarshFunction>> terms;
    for (const KIVRef<KIVMathMarshFunction>& original : functions) {
        // The terms are cloned again so that fast evaluation is switched on in the copies, while
        // _levelFunctions keeps the plain functions for the next level's rebuild. With a jump,
        // level 3 yields four terms: the jump and three levels.
        KIVMathMarshFunction* term = terms.emplace_back(CloneOf(original.Get())).Get();
        if (!term) return KIV_REPORT_NULL(kiv::kNullInput);
        auto* solving = dynamic_cast<KIVMathMarshSolvingFunction*>(term);
        if (!solving || !solving->CanUseFastEvaluation()) continue;
        const double tolerance = _tolAbsolute / kEvaluationsPerTolerance;
        KIVZMDOutput::GetOut() << "KIVApproxMarshMultiResImp TolEval = " << tolerance << '\n';
        solving->ActivateFastEvaluation(true, tolerance, _progress.Get()); // a term that fails to is merely slower
    }
    _result = new KIVMathMarshFunctionMultiResImp(std::move(terms));
    _levelFunctions = std::move(functions);
    return 0;
}
