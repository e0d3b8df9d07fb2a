/*
 * Assembles the matrix for the kinds of constraint present and factorises it. Pinpoint constraints
 * alone try Cholesky first at low orders, then Gauss; systems with linear constraints go straight
 * to Gauss. A failed Gauss attempt is repeated once with penalties on the polynomial diagonal and
 * a smaller pivot bound. At the end at most one of the two solver members is set, and
 * FindCoefficients takes neither as failure.
 */
#include "KIVMathPlateSolverImp.h"

#include "CondPositiveChol.h"
#include "KIVMathGaussSolver.h"
#include "KIVMathNxNFullMatrix.h"
#include "KIVZMDOutput.h"

#include <new>

namespace {

constexpr int kMaxCholeskyOrder = 4;
constexpr double kRankTolerance = 1e-8;
constexpr double kSecondCholeskyTolerance = 0.01;
constexpr double kPinpointPivot = 1e-8;
constexpr double kLinearPivot = 1e-12;
constexpr double kLastPivot = 1e-18;

// Diagonal entries that settle the polynomial coefficients which the constraints leave free. The constant term gets
// none, so a system that does not fix it fails.
constexpr double kWeakPenalty = 1e-8;
constexpr double kStrongPenalty = 1.0;
constexpr int kFirstWeakMonomial = 1;
constexpr int kFirstStrongMonomial = 3;

/// Takes the packed matrix over, so that its memory is free before the factorisation.
KIVMathNxNFullMatrix Mirror(KIVMathNxNFullSymMatrix&& source) {
    const KIVMathNxNFullSymMatrix lower = std::move(source);
    KIVMathNxNFullMatrix full(lower.GetSize(), 0.0);
    for (int i = 0; i < lower.GetSize(); ++i) {
        const double* const row = lower.GetRow(i);
        for (int j = 0; j <= i; ++j) {
            full.SetCoef(i, j, row[j]);
            full.SetCoef(j, i, row[j]);
        }
    }
    return full;
}

// Overwrites diagonal entries of one coordinate's polynomial part, from firstMonomial on. With 5
// multipliers and 6 monomials the block size is 11, so block 1 and monomial 1 set diagonals 17 to
// 21.
void Penalise(KIVMathNxNFullMatrix& matrix, const KIVMathPlateSystem& system, int block, int firstMonomial,
              double penalty) {
    const int offset = block * system.BlockSize();
    for (int k = system.NbMultipliers() + firstMonomial; k < system.BlockSize(); ++k)
        matrix.SetCoef(offset + k, offset + k, penalty);
}

/// Throws std::bad_alloc when memory runs out: the next attempt would need as much.
std::unique_ptr<KIVMathMatrixSolver> TryGauss(const KIVMathNxNFullMatrix& matrix, double minPivot) {
    auto gauss = std::make_unique<KIVMathGaussSolver>(matrix, minPivot);
    if (gauss->IsOutOfMemory()) throw std::bad_alloc();
    // Null means a numerical failure, which the caller may retry with other settings.
    return gauss->IsDone() ? std::move(gauss) : nullptr;
}

} // namespace

void KIVMathPlateSolverImp::SolveTI1() {
    KIVMathNxNFullSymMatrix lower = _system->AssembleBlock();
    const bool tryCholesky = _basis.Order() <= kMaxCholeskyOrder;
    bool isUnderConstraint = false;
    if (tryCholesky) {
        _myAlgoChol = std::make_unique<CondPositiveChol>(_system->NbMultipliers(), _basis.NbMonomials(), lower,
                                                         kRankTolerance, kSecondCholeskyTolerance, nullptr);
        if (_myAlgoChol->IsDone()) return;
        if (_myAlgoChol->IsOutOfMemory()) throw std::bad_alloc(); // the Gauss solver would need more
        // Has to be read before the reset destroys the solver.
        isUnderConstraint = _myAlgoChol->IsUnderConstraint() != 0;
        _myAlgoChol.reset();
    }

    // No error: constraints of order m - 1 and above make the matrix indefinite.
    KIVZMDOutput::GetOut() << "SolveTI1 : Echec d'algo Chol\n";
    KIVMathNxNFullMatrix matrix = Mirror(std::move(lower));
    // The strong penalty replaces the weak one where both apply: with 6 monomials, entries 1 to 5
    // get 1e-8, then 3 to 5 become 1.
    const auto regularise = [&] {
        Penalise(matrix, *_system, 0, kFirstWeakMonomial, kWeakPenalty);
        if (isUnderConstraint) Penalise(matrix, *_system, 0, kFirstStrongMonomial, kStrongPenalty);
    };
    // After a failed Cholesky the first Gauss attempt is already penalised. Higher orders, which
    // skip Cholesky, first try the matrix as assembled.
    if (tryCholesky) regularise();
    _myAlgoGauss = TryGauss(matrix, kPinpointPivot);
    if (_myAlgoGauss) return;

    KIVZMDOutput::GetOut() << "SolveTI1: Gauss a echoue 2eme tentative\n";
    // Sets the same values again if they are already there, so in that case only the pivot bound
    // differs in the second attempt.
    regularise();
    _myAlgoGauss = TryGauss(matrix, kLastPivot);
}

void KIVMathPlateSolverImp::SolveTI2() {
    FactoriseLinear(_system->AssembleBlock(), 1, "SolveTI2: Gauss a echoue : 2eme tentative\n");
}

// All three coordinates are in one matrix here, so a retry has to penalise three polynomial parts
// rather than one.
void KIVMathPlateSolverImp::SolveTI3() {
    FactoriseLinear(_system->AssembleCoupled(), 3, "SolveTI3: Gauss a echoue : 2eme tentative\n");
}

// Takes the packed matrix by value so that Mirror can consume it. The full matrix stays intact
// through the first attempt, and the retry changes only its diagonal.
void KIVMathPlateSolverImp::FactoriseLinear(KIVMathNxNFullSymMatrix system, int nbBlocks, const char* retryMessage) {
    KIVMathNxNFullMatrix matrix = Mirror(std::move(system));
    _myAlgoGauss = TryGauss(matrix, kLinearPivot);
    if (_myAlgoGauss) return;

    KIVZMDOutput::GetOut() << retryMessage;
    for (int block = 0; block < nbBlocks; ++block) Penalise(matrix, *_system, block, kFirstWeakMonomial, kWeakPenalty);
    _myAlgoGauss = TryGauss(matrix, kLastPivot);
}
