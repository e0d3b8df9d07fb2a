/*
 * Solves one small interpolation problem per centre and stores its weights as a row of the
 * preconditioner. RunRange walks the rows, reports progress and counts failures, while SolveLocal
 * builds a throwaway solver for the centres that the row lists and writes into the matrix and the
 * diagonal. The pattern must be in place before, since SolveLocal reads the row bounds and columns
 * from it and overwrites only the values. A stop is remembered in the object, so later ranges
 * return at once.
 */
#include "KIVFMMMultiSolve.h"

#include "KIVMathMarshSolverFactories.h"
#include "KIVMathMarshSolverPriv.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

namespace {

constexpr int kProgressSteps = 20;
constexpr double kMaxFailureShare = 0.01;
constexpr double kMergeDistance = 1e-5;
constexpr short kDenseCodeLevel = 8; // spares the sparse assembly: even a compact kernel fills so small a system

/// A direct solver for points that are in the function's frame already.
std::unique_ptr<KIVMathMarshSolver> CreateLocalSolver(const KIVMathMarshFunctionImp& function, int size) {
    std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolver(function.GetConfiguration(), nullptr));
    if (!solver) return nullptr;
    solver->SetMute(1);
    solver->FreezeScale({}, 1.0);
    if (size > 1) solver->SetLevel(kDenseCodeLevel); // which refuses a system of one unknown
    auto& direct = static_cast<KIVMathMarshSolverPriv&>(*solver);
    direct.SetInternalUse(true);
    // A compact kernel's cardinal functions decay best without the constant term that the function was given.
    if (!function.GetExternFunction()->IsCompact()) direct.SetMinimumOrder(function.GetOrder());
    return solver;
}

} // namespace

int KIVFMMMultiSolve::RunRange(int from, int to) {
    if (_abortCode != 0) return KIV_REPORT("Solve aborted", _abortCode);
    const bool reporting = _progress && from == 0 && to > kProgressSteps;
    // The condition on `to` above keeps this at 1 or more when progress is reported, so the
    // remainder below has no zero divisor: 21 rows give a step of 1, and 1000 rows a step of 50.
    const int step = (to - from) / kProgressSteps;
    int failures = 0;
    for (int i = from; i < to && _abortCode == 0; ++i) {
        if (reporting && i % step == 0 && _progress->SetProgressValue(static_cast<double>(i) / to))
            _abortCode = KIV_REPORT("Interrupt", kiv::kInterrupted);
        if (SolveLocal(i) != 0) ++failures;
    }
    if (failures == 0) return _abortCode;
    KIVZMDOutput::GetOut() << " Warning " << failures << " sub-systems are not conditionally positive definite" << '\n';
    // A range of 1000 rows tolerates 10 failures but not 11; one of fewer than 100 rows tolerates
    // none.
    if (failures > kMaxFailureShare * (to - from)) return KIV_REPORT("KIVFMMMultiSolve Failed", kiv::kWrongState);
    return _abortCode;
}

int KIVFMMMultiSolve::SolveLocal(int centre) {
    const int first = _matrix.GetRowStarts()[centre];
    const int size = _matrix.GetRowStarts()[centre + 1] - first;
    const int* columns = _matrix.GetColumnIndexes() + first;

    const auto solver = CreateLocalSolver(_function, size);
    const auto cardinal = KIVRef<KIVIMathMarshPPCArray>::Adopt(CreateMarshPPCArray(size));
    if (!solver || !cardinal) return KIV_REPORT_NULL(kiv::kNullInput);
    for (int r = 0; r < size; ++r) {
        const KIVMathPoint& point = _centres[columns[r]];
        // Only the row's own centre is displaced, by 1 along x, so the cardinal function lives in
        // the x components alone.
        cardinal->SetConstraint(r, {point, point + KIVMathVector(columns[r] == centre ? 1 : 0, 0, 0)});
    }
    solver->Load(cardinal.Get());
    const int code = solver->SolveTI(_function.GetExternFunction(), 1.0, kMergeDistance);

    const double* triples = nullptr;
    int solvedSize = 0, termCount = 0;
    if (code == 0) {
        solver->GetFunction()->GetCoefficients(triples, solvedSize, termCount);
        if (solvedSize < size) KIVZMDOutput::GetOut() << " ABR risk !!" << '\n'; // centres were merged
    }
    double* row = _matrix.GetValues() + first;
    for (int r = 0; r < size; ++r) {
        const bool isOwn = columns[r] == centre;
        // After a merge the weights no longer match the columns one to one, so the row becomes
        // that of the identity. The code is still 0 then, and RunRange does not count a failure.
        row[r] = solvedSize == size ? triples[3 * r] : isOwn ? 1.0 : 0.0;
        if (isOwn) _diagonal[centre] = row[r];
    }
    return code;
}
