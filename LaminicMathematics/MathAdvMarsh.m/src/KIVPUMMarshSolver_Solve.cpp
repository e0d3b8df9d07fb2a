/*
 * Runs a whole solve. Both SolveTI overloads prepare the loads, the common frame and the geometry
 * of domains, wrap their own sub-solver call in a lambda, and pass it to SetUpProblems and then
 * SolveProblems. The steps hand data on through members, so their order matters: the geometry
 * gives the problem ids and the repartition, from which the sub-solvers are loaded. After a first
 * pass, linear constraints over several places become point constraints, and the sub-problems this
 * flags are built and solved again. Failures travel up as nonzero codes.
 */
#include "KIVMathReport.h"
#include "KIVPUMMarshSolver.h"
#include "KIVWorkers.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

constexpr double kGlobalRange = 1e6;   // a kernel that reaches this far needs a complement
constexpr double kSupportsOfReach = 3; // how far the domains may extend beyond the constraints
// Sizes the array of codes and the split in SolveSubProblems alike. The workers all write to
// _geometry through setSubFunction, so a higher count needs that call to bear concurrent use.
constexpr int kWorkerCount = 1;

int ReportMissingGeometryOrKernel() {
    KIVZMDOutput::GetOut() << "_Geometry or ESE = NULL : problem" << '\n';
    return KIV_REPORT_NULL(kiv::kNullInput);
}

} // namespace

int KIVPUMMarshSolver::SolveTI(int order, double tolerance) try {
    ForgetSolve();
    KIVZMDOutput::GetOut() << "solveTI with ord launched with " << _pointCount << " PPC" << '\n';
    if (const int code = ApplyPreFunction()) return code;
    if (const int code = ComputeCenterAndScale(_frozenCentre, _frozenScale)) return code;
    if (BuildGeometry(_option.HasComplementSpace(), KIVdoubleMax) != 0) return KIV_REPORT_NULL(kiv::kNullInput);

    // Reads the frozen centre and scale, so it has to follow ComputeCenterAndScale.
    const double merge = MergeDistance(tolerance, 1);
    const LocalSolve solve = [=](KIVMathMarshSolver& solver) { return solver.SolveTI(order, merge); };
    if (const int code = SetUpProblems(solve)) return code;
    return SolveProblems(solve, tolerance, 1);
} catch (const std::exception& error) {
    return KIV_REPORT(error.what(), kiv::kNullInput);
}

int KIVPUMMarshSolver::SolveTI(KIVMathMarshExternFunction* kernel, double scale, double tolerance) try {
    const KIVRef<KIVMathMarshExternFunction> held = kernel; // it may be the last solve's
    ForgetSolve();
    _kernel = held;
    KIVZMDOutput::GetOut() << "solveTI with ESE launched with " << _pointCount << " PPC" << '\n';
    if (!kernel) return ReportMissingGeometryOrKernel();
    const double support = kernel->GetSupport();
    // Checked before the pre-function and the geometry, so that a refused load costs little. A
    // count equal to the limit still passes.
    if (_option.HasMaxElemComputation() && _pointCount > LoadLimit(support))
        return KIV_REPORT("Erreur trop de contraintes", kiv::kFailure);

    if (const int code = ApplyPreFunction()) return code;
    if (const int code = ComputeCenterAndScale(_frozenCentre, _frozenScale)) return code;
    // The support is in the scaled frame, and dividing by the scale brings it back to model units:
    // support 0.5 and scale 0.005 give 3 * 0.5 / 0.005 = 300. A scale of 0, from points all at one
    // place, sets no limit instead of dividing by zero.
    const double reach = _frozenScale > 0 ? kSupportsOfReach * support / _frozenScale : KIVdoubleMax;
    if (BuildGeometry(kernel->GetRange() >= kGlobalRange, reach) != 0) return ReportMissingGeometryOrKernel();

    const double merge = MergeDistance(tolerance, scale);
    const LocalSolve solve = [=](KIVMathMarshSolver& solver) { return solver.SolveTI(kernel, scale, merge); };
    if (const int code = SetUpProblems(solve)) return code;
    kernel->SetState(0);
    return SolveProblems(solve, tolerance, scale);
} catch (const std::exception& error) {
    return KIV_REPORT(error.what(), kiv::kNullInput);
}

/// A narrow kernel gives sparse systems, and so allows more.
double KIVPUMMarshSolver::LoadLimit(double support) const {
    constexpr double kNarrowSupport = 0.301;
    if (support > kNarrowSupport) return std::floor(_scaleMaxDim * 2900 + 0.5);
    // With _scaleMaxDim 1, a support of 0.2 allows floor(5500.5) = 5500 constraints, against 2900
    // for a support of 0.5. The cap applies to this branch alone.
    return std::min(std::floor(_scaleMaxDim * 1100.1 / support), 180000.0);
}

/// The complement is solved first, because the border constraints of the other problems come from it.
int KIVPUMMarshSolver::SetUpProblems(const LocalSolve& solve) {
    if (_debugFactory) _geometry->Display(*_debugFactory);
    if (_geometry->hasComplement()) {
        if (const int code = BuildComplementSubSolver()) return code;
        if (const int code = SolveSubProblem(_geometry->idComplement(), solve)) return code;
        // Has to come before BuildSubSolvers, which copies the constraints listed in the
        // repartition into the solvers.
        addBorderConstraints();
    }
    if (const int code = BuildSubSolvers()) return code;
    KIVZMDOutput::GetOut() << "sub solvers constructed" << '\n';
    DisplaySubProblemStatistics();
    _geometry->displayStats();
    return 0;
}

double KIVPUMMarshSolver::MergeDistance(double tolerance, double kernelScale) const {
    if (!_isScaleCallers) return kiv::MergeDistanceInFrame(tolerance, kernelScale);
    double farthest = 0; // from the frozen centre, found without squaring
    _loads.ForEachConstraint([&](const KIVMathMarshPinpointConstraint& constraint) {
        farthest = std::max(farthest, (constraint.PntConverted() - _frozenCentre).UnsquaredNorm());
    });
    // The size of the constraints as the kernel sees them: kernel scale 2, frozen scale 0.01 and a
    // farthest point at 250 give 5. It is 0 when no point lies off the centre, and the kernel's
    // scale then stands in.
    const double extent = kernelScale * _frozenScale * farthest;
    return kiv::MergeDistanceInFrame(tolerance, extent > 0 ? extent : kernelScale);
}

/// The caller's tolerance and the kernel's scale, with which the sub-solves fold constraints.
int KIVPUMMarshSolver::SolveProblems(const LocalSolve& solve, double tolerance, double kernelScale) {
    std::array<int, kWorkerCount> codes{};
    kiv::RunOnWorkers(kWorkerCount, [&](int k) { codes[k] = SolveSubProblems(k + 1, kWorkerCount, solve); });
    for (const int code : codes)
        if (code != 0) return code;
    KIVZMDOutput::GetOut() << "First solve completed" << '\n';

    // Indexed by problem id, so the ids have to run from 0 to the count less one.
    Flags flags(_problemIds.size(), false);
    // Evaluates the sub-functions of the first pass, so every replacement is computed before any
    // solver is rebuilt.
    if (const int code = ReplaceSpanningLinearConstraints(flags)) return code;
    if (const int code = RebuildFlaggedSubSolvers(flags)) return code;
    KIVZMDOutput::GetOut() << "Begin second solve" << '\n';
    for (const int id : _problemIds)
        if (const int code = flags[id] ? SolveSubProblem(id, solve) : 0) return code;

    _result = new KIVPUMMarshFunction(_geometry.Get());
    KIVZMDOutput::GetOut() << "Second solve completed : we solved again "
                           << std::count(flags.begin(), flags.end(), true) << " solvers" << '\n';
    if (MeetsDerivativeConstraints(tolerance, kernelScale)) return 0;
    _result = {};
    return KIV_REPORT("The blend of the domains misses a derivative constraint", kiv::kSolverFailure);
}

/// The share of one worker, numbered from 1.
int KIVPUMMarshSolver::SolveSubProblems(int worker, int workerCount, const LocalSolve& solve) {
    const std::size_t count = _problemIds.size();
    // Integer bounds meet without gap or overlap: 10 problems for 3 workers give 0 to 2, 3 to 5
    // and 6 to 9. The complement is passed over because SetUpProblems has solved it.
    for (std::size_t i = (worker - 1) * count / workerCount; i < worker * count / workerCount; ++i)
        if (const int code = IsComplement(_problemIds[i]) ? 0 : SolveSubProblem(_problemIds[i], solve)) return code;
    return 0;
}

int KIVPUMMarshSolver::SolveSubProblem(int id, const LocalSolve& solve) {
    std::unique_ptr<KIVMathMarshSolver>& solver = _subSolvers.at(id);
    // A domain without constraints has nothing to solve and takes the complement's function, which
    // exists by now. Without a complement, no function is set for it.
    if (solver->NumberOfPunctualLoad() == 0) {
        if (_geometry->hasComplement())
            _geometry->setSubFunction(id, _subSolvers.at(_geometry->idComplement())->GetFunction());
        return 0;
    }
    if (const int code = solve(*solver)) {
        KIVZMDOutput::GetOut() << "SolveTI error = " << code << '\n';
        return code;
    }
    // A clone has the result, the residual and the condition estimate, but not the matrices, which together would
    // outweigh all else by far.
    KIVMathMarshSolver* light = nullptr;
    if (const int code = solver->Clone(light)) return code;
    solver.reset(light);
    // Taken from the clone, as the solver that computed it was destroyed by the reset.
    _geometry->setSubFunction(id, solver->GetFunction());
    return 0;
}
