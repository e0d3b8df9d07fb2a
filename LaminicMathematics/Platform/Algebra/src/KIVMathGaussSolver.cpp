/*
 * Solves dense square systems from one LU factorisation made at construction, and tests the
 * solutions against the unscaled matrix before reporting success. A copy of that matrix lives
 * beside its factors, so the caller's matrix may go away after construction. Running out of memory
 * becomes a flag in the constructor and a return code in Solve.
 */
#include "KIVMathGaussSolver.h"

#include "DenseLu.h"
#include "KIVMathNxNMatrix.h"
#include "VectorKernels.h"

#include <new>

namespace {

constexpr double kMaxRelativeResidual = 1e-3;

bool Satisfies(const KIVMathMxNMatrix& matrix, const double* x, const double* b) {
    const int n = matrix.GetNbRows();
    std::vector<double> product(n);
    matrix.Multiply(x, product.data());
    double residual = 0.0;
    double size = 0.0;
    for (int i = 0; i < n; ++i) {
        residual = std::max(residual, std::abs(product[i] - b[i]));
        size = std::max(size, std::abs(b[i]));
    }
    // std::max(residual, NaN) keeps residual, so without the finiteness tests a NaN in the product
    // would go unnoticed. The bound follows the right-hand side: with a largest entry of 200,
    // residuals up to about 0.2 pass.
    return kiv::AllFinite(x, n) && kiv::AllFinite(product.data(), n) && residual <= kMaxRelativeResidual * size;
}

} // namespace

struct KIVMathGaussSolver::Factor {
    explicit Factor(const KIVMathMxNMatrix& source) : matrix(source), lu(source) {}

    KIVMathMxNMatrix matrix; // for the residuals
    kiv::DenseLu lu;
};

KIVMathGaussSolver::KIVMathGaussSolver(const KIVMathNxNMatrix& matrix, double tolerance)
    : KIVMathMatrixSolver(matrix.GetSize()) {
    if (_dim < 1 || matrix.GetNbColumns() != _dim) return;
    try {
        _factor = std::make_unique<Factor>(matrix);
        _done = _factor->lu.IsRegular(tolerance) ? 1 : 0;
        if (!_done) _factor.reset();
    } catch (const std::bad_alloc&) {
        _outOfMemory = true;
    }
}

KIVMathGaussSolver::~KIVMathGaussSolver() = default;

int KIVMathGaussSolver::Solve(const double* b, double* x, int count) const {
    if (!_done || !b || !x || count < 1) return 1;
    try {
        // x may be b, and the residuals need the right-hand sides that the solve overwrites.
        const std::vector<double> given(b, b + std::ptrdiff_t{_dim} * count);
        std::copy(given.begin(), given.end(), x);
        _factor->lu.Solve(x, count);
        for (std::size_t first = 0; first < given.size(); first += _dim) {
            if (!Satisfies(_factor->matrix, x + first, given.data() + first)) return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}
