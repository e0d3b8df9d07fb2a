#include "KIVParamOpSparseSymMatrix.h"

#include "KIVMathReport.h"
#include "KIVTolerance.h"
#include "VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>

using kiv::kFailure;

namespace {

// With an angle prescribed at every boundary vertex the matrix is singular, and rounding leaves about 3e-16 of the
// right-hand side out of its reach. Chasing that would take as many steps as there are rows.
constexpr double kResidualFloor = 1e-14;

/// y -= factor x; returns y . z, where z may be y.
double SubtractAndDot(double factor, const double* x, double* y, const double* z, int size) {
    double dot = 0;
#pragma omp simd reduction(+ : dot)
    for (int i = 0; i < size; ++i) {
        y[i] -= factor * x[i];
        dot += y[i] * z[i];
    }
    return dot;
}

/// The QR factorisation, by Givens rotations, of the tridiagonal matrix of the Lanczos process.
struct Rotations {
    /// A column of R, from the diagonal upwards.
    struct Column {
        double gamma, delta, epsilon;
    };

    /// Takes the diagonal and subdiagonal entries of the next column.
    Column Append(double alpha, double beta) {
        const double gammaBar = deltaBar * sine - alpha * cosine;
        const Column column{std::sqrt(beta * beta + gammaBar * gammaBar), deltaBar * cosine + alpha * sine, epsilon};
        epsilon = beta * sine;
        deltaBar = -cosine * beta;
        cosine = gammaBar / column.gamma;
        sine = beta / column.gamma;
        return column;
    }

    double cosine = -1;
    double sine = 0;
    double deltaBar = 0;
    double epsilon = 0;
};

} // namespace

double& KIVParamOpSparseSymMatrix::At(int row, int column) {
    const int *starts = GetRowStarts(), *columns = GetColumnIndexes();
    return GetValues()[std::lower_bound(columns + starts[row], columns + starts[row + 1], column) - columns];
}

int KIVParamOpSparseSymMatrix::Multiply(const double* x, double* y) const {
    return _paired ? MultiplyByPairs(x, y) : KIVMathSparseSymMatrix::Multiply(x, y);
}

int KIVParamOpSparseSymMatrix::MultiplyByPairs(const double* x, double* y) const {
    if (!x || !y) return KIV_REPORT_NULL(kFailure);
    if (GetDimension() % 2 != 0) return KIV_REPORT(" Bad option *** ", kFailure);
    const int* starts = GetRowStarts();
    for (int row = 0; row < GetDimension(); row += 2) {
        const int* columns = GetColumnIndexes() + starts[row];
        const double *a = GetValues() + starts[row], *b = GetValues() + starts[row + 1];
        const int diagonal = starts[row + 1] - starts[row] - 1;
        const double x0 = x[row], x1 = x[row + 1];
        double y0 = a[diagonal] * x0 + b[diagonal] * x1, y1 = b[diagonal] * x0 + b[diagonal + 1] * x1;
        for (int k = 0; k < diagonal; k += 2) {
            const int c = columns[k];
            const double a0 = a[k], a1 = a[k + 1], b0 = b[k], b1 = b[k + 1];
            y0 += a0 * x[c] + a1 * x[c + 1];
            y1 += b0 * x[c] + b1 * x[c + 1];
            y[c] += a0 * x0 + b0 * x1; // an earlier pair, so already set
            y[c + 1] += a1 * x0 + b1 * x1;
        }
        y[row] = y0;
        y[row + 1] = y1;
    }
    return 0;
}

int KIVParamOpSparseSymMatrix::SolveMinRes(const double* rhs, double* x, double relativeTolerance) {
    if (InitSolve() != 0) return KIV_REPORT_NULL(kFailure);
    const int size = GetDimension();
    double *w = GetWorkVector(0), *v = GetWorkVector(1), *vOld = GetWorkVector(2); // the Lanczos vectors
    double *d = GetWorkVector(3), *dOld = GetWorkVector(4);                        // the search directions
    for (double* vector : {x, vOld, d, dOld}) std::fill_n(vector, size, 0.0);

    double beta = std::sqrt(kiv::Dot(rhs, rhs, size)), residual = beta;
    const double target = beta * relativeTolerance;
    if (!std::isfinite(beta)) return KIV_REPORT_NULL(kFailure);
    if (beta <= target) return 0;
    for (int i = 0; i < size; ++i) v[i] = rhs[i] / beta;

    Rotations rotations;
    for (int step = 0; step < size && beta > KIVTolerance::GetMachineEpsilon(); ++step) {
        if (const int code = Multiply(v, w)) return code;
        const double alpha = SubtractAndDot(beta, vOld, w, v, size);
        beta = std::sqrt(SubtractAndDot(alpha, v, w, w, size));
        const Rotations::Column r = rotations.Append(alpha, beta);
        if (!(r.gamma >= KIVGetDefaultTolerance().GetEpsilon())) return KIV_REPORT(" *** Division by 0 *** ", kFailure);

        const double phi = rotations.cosine * residual, overGamma = 1 / r.gamma, overBeta = beta > 0 ? 1 / beta : 0;
#pragma omp simd
        for (int i = 0; i < size; ++i) {
            dOld[i] = (v[i] - r.delta * d[i] - r.epsilon * dOld[i]) * overGamma;
            x[i] += phi * dOld[i];
            w[i] *= overBeta;
        }
        std::swap(d, dOld);
        std::swap(vOld, v);
        std::swap(v, w);
        residual *= rotations.sine;
        if (residual <= std::max(target, kResidualFloor)) break;
    }
    return 0;
}
