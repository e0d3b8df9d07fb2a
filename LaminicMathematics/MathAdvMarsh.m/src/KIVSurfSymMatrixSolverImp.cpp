/*
 * Solves a linear system with a symmetric matrix by factorising it once and reusing the factor for
 * later right-hand sides. The share of nonzero coefficients decides between a dense Cholesky
 * factor and a sparse one. The variant holds the state: its empty alternative means that no factor
 * exists yet, and Solve factorises on demand. The matrix is only pointed to, so it must outlive
 * its use here and keep its coefficients while a factor is held.
 */
#include "KIVSurfSymMatrixSolverImp.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <new>

namespace {

constexpr int kSingular = KIVNuvSparse::kSingular;
constexpr double kMinPivot = 1e-9;
constexpr double kMaxSparseFill = 0.9;

} // namespace

KIVSurfSymMatrixSolver* KIVCreateSurfSymMatrixSolver(const KIVMathNxNFullSymMatrix* matrix, double fillRatio) {
    return matrix ? new (std::nothrow) KIVSurfSymMatrixSolverImp(matrix, fillRatio) : nullptr;
}

int KIVSurfSymMatrixSolverImp::SetMatrix(const KIVMathNxNFullSymMatrix* matrix) {
    if (matrix != _matrix) _factor.emplace<std::monostate>();
    _matrix = matrix;
    return 0;
}

int KIVSurfSymMatrixSolverImp::Factorize() {
    if (!_matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    if (!std::holds_alternative<std::monostate>(_factor)) return 0;
    int status = 0;
    try {
        status = FactorizeByFill();
    } catch (const std::bad_alloc&) {
        status = KIVNuvSparse::kOutOfMemory;
    }
    // The variant may already hold a half-made factor, which the next call would take for a
    // finished one. Dropping the matrix clears it, and further calls report a null input until
    // SetMatrix supplies a matrix.
    if (status != 0) SetMatrix(nullptr);
    return status;
}

int KIVSurfSymMatrixSolverImp::FactorizeByFill() {
    const std::int64_t count = _matrix->GetNbCoef();
    if (count == 0) return KIV_REPORT("Matrice sans coefficient!!", kiv::kNullInput);
    const double* coefficients = _matrix->GetFullSymMatrixCoef();
    const std::int64_t nonZero = count - std::count(coefficients, coefficients + count, 0.0);
    const double fill = static_cast<double>(nonZero) / static_cast<double>(count);
    // With 30 zeros among 100 coefficients the fill is 0.7: a limit of 0.5 picks the dense factor,
    // one of 0.8 the sparse.
    if (fill > _fillRatio) return Cholesky(_matrix, &_factor.emplace<KIVMathNxNFullSymMatrix>(), kMinPivot);

    if (fill > kMaxSparseFill)
        KIVZMDOutput::GetOut() << "Attention  ratio surement trop grand pour une decompostion creuse..." << '\n';
    return FactorizeSparse();
}

int KIVSurfSymMatrixSolverImp::FactorizeSparse() {
    // Lower triangle row by row, with row starts from 0 but columns from 1: the rows (4, 1) and
    // (1, 3) give starts 0, 1, 3, columns 1, 1, 2 and values 4, 1, 3.
    std::vector<int> rowStarts{0}, columns;
    std::vector<double> values;
    for (int i = 0; i < _matrix->GetSize(); ++i) {
        const double* row = _matrix->GetRow(i);
        for (int j = 0; j <= i; ++j) {
            if (row[j] == 0) continue;
            columns.push_back(j + 1);
            values.push_back(row[j]);
        }
        rowStarts.push_back(static_cast<int>(values.size()));
    }
    if (values.empty()) return kSingular;
    return _factor.emplace<KIVNuvSparse>().Factorize(_matrix->GetSize(), rowStarts.back(), rowStarts.data(),
                                                     columns.data(), values.data());
}

int KIVSurfSymMatrixSolverImp::Solve(double* rhs) {
    if (!_matrix || !rhs) return KIV_REPORT_NULL(kiv::kNullInput);
    if (Factorize() != 0) return KIV_REPORT("No Solution", kiv::kFailure);
    const int n = _matrix->GetSize();
    if (const auto* sparse = std::get_if<KIVNuvSparse>(&_factor)) {
        const int status = sparse->Solve(n, rhs);
        if (status != 0) KIVZMDOutput::GetOut() << "**** KIVSurfSymMatrixSolverImp::Solve3 FAILED" << '\n';
        return status;
    }
    // After a successful Factorize the variant is no longer empty, so what is not sparse is dense
    // and std::get cannot throw.
    if (const int status = _matrix->SolveCholesky(rhs, nullptr, std::get<KIVMathNxNFullSymMatrix>(_factor)))
        return status;
    return kiv::AllFinite(rhs, n) ? 0 : kSingular;
}

int KIVSurfSymMatrixSolverImp::Cholesky(const KIVMathNxNFullSymMatrix* a, KIVMathNxNFullSymMatrix* l, double minPivot) {
    if (!a || !l) return KIV_REPORT_NULL(kiv::kFailure);
    KIVMathNxNFullSymMatrix::Pivot pivot;
    if (a->Cholesky(*l, minPivot, &pivot) == 0) return 0;
    KIVZMDOutput::GetOut() << "Non positive matrix : " << pivot.value << " detected at line " << pivot.row << '\n';
    return kSingular;
}
