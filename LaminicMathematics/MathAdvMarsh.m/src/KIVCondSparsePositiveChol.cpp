/*
 * Factorises a symmetric system in a constructor, with a sparse solver where that pays and
 * otherwise with the dense base class. Solve then follows whichever holds the factors: a non-null
 * _solver means sparse, null means the base. A matrix that arrives sparse has no dense fallback,
 * while a full one without polynomial terms is tried as sparse first.
 */
#include "KIVCondSparsePositiveChol.h"

#include "KIVMarshSparseMatrix.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "KIVMathReport.h"
#include "KIVNuvSkyLine.h"
#include "KIVNuvSparse.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr int kMinGeneralSparseSize = 62;
constexpr short kMinGeneralSparseLevel = 2;
constexpr double kMaxSparseFill = 0.9;

} // namespace

KIVCondSparsePositiveChol::KIVCondSparsePositiveChol(int dimension, KIVMarshSparseMatrix* matrix, short kernelLevel,
                                                     bool mute)
    : CondPositiveChol(dimension), _kernelLevel(kernelLevel), _mute(mute) {
    if (!matrix || matrix->GetDimension() != dimension) {
        KIV_WARN_NULL();
        return;
    }
    const int entries = matrix->GetNbCoef();
    int *rowStarts = nullptr, *columns = nullptr;
    matrix->GetProfile(rowStarts, columns);
    TraceFill(entries);
    if (const int code = Factorize(entries, rowStarts, columns, matrix->GetValues()))
        KIV_REPORT("Echec Sparse Solver", code);
}

KIVCondSparsePositiveChol::KIVCondSparsePositiveChol(int dimension, int polynomialCount,
                                                     const KIVMathNxNFullSymMatrix* matrix, short kernelLevel,
                                                     double tolerance, double secondTolerance, bool mute,
                                                     KIVMathProgressContext* progress)
    : CondPositiveChol(dimension, progress), _kernelLevel(kernelLevel), _mute(mute) {
    SetPolynomialTerms(polynomialCount);
    if (dimension < 2 || polynomialCount < 0) return;
    // Polynomial terms go straight to the base. Without them, a nonzero code from
    // FactorizeNonZeros, be it for too few zeros, lack of memory or a failed factorisation, leads
    // to the dense CholeskyFactor.
    if (!matrix || matrix->GetSize() != dimension)
        KIV_REPORT_NULL(kiv::kFailure);
    else if (polynomialCount > 0)
        PrepareSolve(*matrix, tolerance, secondTolerance);
    else if (FactorizeNonZeros(*matrix) != 0)
        CholeskyFactor(*matrix, tolerance);
}

void KIVCondSparsePositiveChol::Init() {
    _solver.reset();
    CondPositiveChol::Init();
    _kernelLevel = 0;
}

double KIVCondSparsePositiveChol::TraceFill(std::int64_t entries) const {
    // The packed index of the row just past the last equals the size of the lower triangle: 5050
    // for dimension 100, so the 0.9 limit allows 4545 entries.
    const double ratio =
        static_cast<double>(entries) / static_cast<double>(KIVMathNxNFullSymMatrix::PackedIndex(_dim, 0));
    if (!_mute) KIVZMDOutput::GetOut() << "Factorize Sparse N = " << _dim << ", ratio non null = " << ratio << '\n';
    return ratio;
}

int KIVCondSparsePositiveChol::Factorize(int entries, const int* rowStarts, const int* columns, const double* values) {
    // Both conditions must hold for the general solver: level 3 with dimension 61 still goes to
    // the skyline.
    if (_kernelLevel < kMinGeneralSparseLevel || _dim < kMinGeneralSparseSize)
        _solver = std::make_unique<KIVNuvSkyLine>();
    else
        _solver = std::make_unique<KIVNuvSparse>();
    const int code = _solver->Factorize(_dim, entries, rowStarts, columns, values);
    // A solver that failed must not stay, because Solve would choose it over the base's factors.
    if (code != 0) _solver.reset();
    _done = code == 0;
    _outOfMemory = code == kiv::SparseLdlt::kOutOfMemory;
    return code;
}

int KIVCondSparsePositiveChol::FactorizeNonZeros(const KIVMathNxNFullSymMatrix& matrix) try {
    const double* packed = matrix.GetFullSymMatrixCoef();
    // Just exact zeros are left out; a tiny value counts as an entry.
    const std::int64_t entries = matrix.GetNbCoef() - std::count(packed, packed + matrix.GetNbCoef(), 0.0);
    if (TraceFill(entries) > kMaxSparseFill)
        return _mute ? kiv::kFailure : KIV_REPORT("Pas assez creux!", kiv::kFailure);
    if (entries == 0) return KIV_REPORT("Matrice sans coefficient!!", kiv::kNullInput);
    // The count is 64-bit but Factorize takes an int, so the limit is tested before the sparse
    // copy is built.
    if (entries > std::numeric_limits<int>::max()) return kiv::SparseLdlt::kOutOfMemory;

    KIVMarshSparseMatrix sparse(_dim);
    sparse.SetMute(true);
    if (const int code = sparse.FillFrom(matrix)) return code;
    int *rowStarts = nullptr, *columns = nullptr;
    sparse.GetProfile(rowStarts, columns);
    return Factorize(sparse.GetNbCoef(), rowStarts, columns, sparse.GetValues());
} catch (const std::bad_alloc&) {
    return kiv::SparseLdlt::kOutOfMemory;
}

int KIVCondSparsePositiveChol::Solve(const double* b, double* x, int count) const {
    if (!_done || !b || !x) {
        KIVZMDOutput::GetOut() << "  KIVCondSparsePositiveChol::Solve " << _done << '\n';
        return kiv::kFailure;
    }
    if (!_solver) return CondPositiveChol::Solve(b, x, count);
    if (count < 1) return KIV_REPORT("Vide!", kiv::kFailure);

    // The wide type keeps n * count from overflowing: 50000 unknowns with 50000 columns make 2.5e9
    // values, beyond a 32-bit int.
    const std::ptrdiff_t n = _dim;
    // The sparse solvers work in place on x. Passing the same pointer for b and x is allowed, but
    // a partial overlap is not. Columns lie one after another, so with n = 3 the second starts at
    // x + 3.
    if (x != b) std::copy_n(b, n * count, x);
    std::vector<double*> columns(count);
    for (int k = 0; k < count; ++k) columns[k] = x + k * n;
    const int code = count == 1 ? _solver->Solve(_dim, x) : _solver->MultiSolve(_dim, count, columns.data());
    if (code != 0) KIVZMDOutput::GetOut() << "**** KIVCondSparsePositiveChol::Solve4 FAILED" << '\n';
    return code;
}
