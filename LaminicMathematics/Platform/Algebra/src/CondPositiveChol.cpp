#include "CondPositiveChol.h"

#include "DenseLdlt.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "KIVMathProgressContext.h"
#include "LargeArrays.h"
#include "PolynomialBasis.h"
#include "VectorKernels.h"

#include <new>
#include <utility>

namespace {

constexpr double kMinRelativePivot = 1e-14;
constexpr double kMinRankTolerance = 1e-10;
constexpr int kMaxEquilibrationPasses = 20;

/// The rows of a matrix, seen as the columns of its transpose.
kiv::DenseBlock Transposed(KIVMathMxNMatrix& matrix) {
    return {matrix.GetCoefficients(), matrix.GetNbColumns(), matrix.GetNbRows()};
}

} // namespace

struct CondPositiveChol::Limits {
    double relativePivot = kMinRelativePivot;
    double rankTolerance = kMinRankTolerance;
    bool needsFullRank = false;
};

/// With S the equilibration, A := S A S, P := S P, Q an orthonormal basis of the range of P and Pi = I - Q Q^T, this
/// holds the factors of B = Pi A Pi + max|A| Q Q^T, which is positive definite and acts as A on {P^T w = 0}.
class CondPositiveChol::Factor {
public:
    Factor(const KIVMathNxNFullSymMatrix& matrix, int kernelCount)
        : _n(kernelCount), _storage(kiv::UninitialisedArray(static_cast<std::size_t>(_n) * _n)), _scales(_n, 1.0) {
        kiv::UnpackLower(matrix.GetFullSymMatrixCoef(), Kernel());
        Equilibrate(matrix);
    }

    int Rank() const { return _basis.Rank(); }

    bool FindPolynomialBasis(const KIVMathNxNFullSymMatrix& matrix, int blocks, double tolerance) {
        KIVMathMxNMatrix p(_n, matrix.GetSize() - _n);
        for (int j = 0; j < p.GetNbColumns(); ++j) {
            const double* column = matrix.GetRow(_n + j);
            for (int i = 0; i < _n; ++i) p.SetCoef(i, j, _scales[i] * column[i]);
        }
        auto basis = kiv::PolynomialBasis::Of(std::move(p), blocks, tolerance);
        if (basis) _basis = std::move(*basis);
        return basis.has_value();
    }

    bool Factorize(double relativePivot, KIVMathProgressContext* progress) {
        Project();
        const auto shouldStop = [progress](double share) { return progress && progress->SetProgressValue(share); };
        return kiv::FactorPanel(Kernel(), {.limit = relativePivot * _largest}, shouldStop) == _n;
    }

    /// Replaces (f, g) by (w, b).
    void Solve(double* x) const {
        const int rank = Rank();
        std::vector<double> work(3 * static_cast<std::size_t>(rank));
        double* fixed = work.data(); // Q^T w, which the side conditions dictate
        double* polynomial = fixed + rank;
        double* temporary = polynomial + rank;

        Scale(x);
        _basis.coefficients.LeftMultiply(x + _n, fixed);
        _basis.range.Multiply(x, polynomial);

        // The free part y of w = Q fixed + y solves B y = Pi (f - A Q fixed).
        for (int k = 0; k < rank; ++k) kiv::AddScaled(Row(_image, k), -fixed[k], x, _n);
        RemoveRange(x);
        kiv::ForwardSubstitute(Kernel(), x);
        kiv::BackSubstitute(Kernel(), x);
        RemoveRange(x);
        for (int k = 0; k < rank; ++k) kiv::AddScaled(Row(_basis.range, k), fixed[k], x, _n);

        // P b = f - A w, and Q^T A w = (A Q)^T w.
        _image.Multiply(x, temporary);
        kiv::AddScaled(temporary, -1.0, polynomial, rank);
        _basis.coefficients.Multiply(polynomial, x + _n);
        Scale(x);
    }

private:
    kiv::DenseBlock Kernel() const { return {_storage.get(), _n, _n}; }

    const double* Row(const KIVMathMxNMatrix& matrix, std::ptrdiff_t k) const {
        return matrix.GetCoefficients() + k * _n;
    }

    void Scale(double* x) const {
        for (int i = 0; i < _n; ++i) x[i] *= _scales[i];
    }

    void RemoveRange(double* x) const {
        for (int k = 0; k < Rank(); ++k) {
            const double* q = Row(_basis.range, k);
            kiv::AddScaled(q, -kiv::Dot(q, x, _n), x, _n);
        }
    }

    /// The largest magnitude in each row of the scaled A.
    std::vector<double> KernelRowSizes() const {
        std::vector<double> sizes(_n, 0.0);
        std::vector<double> magnitudes(_n);
        for (int j = 0; j < _n; ++j) {
            const double* column = Kernel().Column(j);
            const double scale = _scales[j];
            for (int i = j; i < _n; ++i) {
                magnitudes[i] = std::abs(column[i]) * scale * _scales[i];
                sizes[i] = std::max(sizes[i], magnitudes[i]);
            }
            sizes[j] = std::max(sizes[j], kiv::Largest(magnitudes.data() + j, _n - j));
        }
        return sizes;
    }

    /// Ruiz's iteration on the rows of [A P]. P takes part so that a row of A that is only rounding is not blown up.
    void Equilibrate(const KIVMathNxNFullSymMatrix& matrix) {
        std::vector<double> polynomialSizes(_n, 0.0);
        for (int j = _n; j < matrix.GetSize(); ++j) {
            const double* column = matrix.GetRow(j);
            for (int i = 0; i < _n; ++i) polynomialSizes[i] = std::max(polynomialSizes[i], std::abs(column[i]));
        }

        std::vector<double> sizes = KernelRowSizes();
        for (int pass = 0; pass < kMaxEquilibrationPasses; ++pass) {
            bool changed = false;
            for (int i = 0; i < _n; ++i) {
                const double factor =
                    kiv::InversePowerOfTwo(std::max(std::sqrt(sizes[i]), polynomialSizes[i] * _scales[i]));
                _scales[i] *= factor;
                changed = changed || factor != 1.0;
            }
            if (!changed) break;
            sizes = KernelRowSizes();
        }
        if (const double largest = kiv::Largest(sizes.data(), _n); largest > 0.0) _largest = largest;

        for (int j = 0; j < _n; ++j) {
            double* column = Kernel().Column(j);
            const double scale = _scales[j];
            for (int i = j; i < _n; ++i) column[i] = column[i] * scale * _scales[i];
        }
    }

    /// B = A - Q Z^T - Z Q^T with Z = A Q - Q (Q^T A Q + max|A| I) / 2: one update of rank 2r.
    void Project() {
        const int rank = Rank();
        _image = KIVMathMxNMatrix(rank, _n);
        if (rank == 0) return;
        const kiv::DenseBlock q = Transposed(_basis.range);
        const kiv::DenseBlock image = Transposed(_image);
        kiv::MultiplySymmetric(Kernel(), q, image);

        // The columns [Q Z Q], of which the first 2r and the last 2r are the two sides of the update.
        KIVMathMxNMatrix storage(3 * rank, _n);
        const kiv::DenseBlock sides = Transposed(storage);
        for (int k = 0; k < rank; ++k) {
            double* z = sides.Column(rank + k);
            std::copy_n(q.Column(k), _n, sides.Column(k));
            std::copy_n(q.Column(k), _n, sides.Column(2 * rank + k));
            std::copy_n(image.Column(k), _n, z);
            for (int l = 0; l < rank; ++l) {
                const double inner = kiv::Dot(q.Column(l), image.Column(k), _n) + (l == k ? _largest : 0.0);
                kiv::AddScaled(q.Column(l), -0.5 * inner, z, _n);
            }
        }
        const int width = 2 * rank;
        kiv::SubtractLowerProduct(sides.Part(0, 0, _n, width), sides.Part(0, rank, _n, width), Kernel());
    }

    int _n;
    std::unique_ptr<double[]> _storage; // A, then B, then its L D L^T
    std::vector<double> _scales;
    double _largest = 1.0; // max|A|, unless A is zero
    kiv::PolynomialBasis _basis;
    KIVMathMxNMatrix _image; // (A Q)^T
};

CondPositiveChol::CondPositiveChol(int dim, KIVMathProgressContext* progress)
    : KIVMathMatrixSolver(dim), _progress(progress) {}

CondPositiveChol::CondPositiveChol(int kernelCount, int polynomialCount, const KIVMathNxNFullSymMatrix& matrix,
                                   double tolerance, double /*secondTolerance*/, KIVMathProgressContext* progress)
    : CondPositiveChol(kernelCount + polynomialCount, progress) {
    SetPolynomialTerms(polynomialCount);
    Factorize(matrix, {.rankTolerance = std::max(tolerance, kMinRankTolerance), .needsFullRank = true});
}

CondPositiveChol::~CondPositiveChol() = default;

void CondPositiveChol::Init() {
    DropFactor();
}

void CondPositiveChol::DropFactor() {
    _factor.reset();
    _done = 0;
    _polynomialRank = 0;
    _underConstraint = 0;
    _outOfMemory = false;
}

void CondPositiveChol::SetPolynomialTerms(int count, int blocks) {
    _polynomialCount = count;
    _polynomialBlocks = blocks;
}

int CondPositiveChol::PrepareSolve(const KIVMathNxNFullSymMatrix& matrix, double tolerance,
                                   double /*secondTolerance*/) {
    return Factorize(matrix, {.rankTolerance = std::max(tolerance, kMinRankTolerance)});
}

int CondPositiveChol::CholeskyFactor(const KIVMathNxNFullSymMatrix& matrix, double tolerance) {
    _dim = matrix.GetSize();
    _polynomialCount = 0;
    return Factorize(matrix, {.relativePivot = std::max(tolerance, kMinRelativePivot)});
}

int CondPositiveChol::Factorize(const KIVMathNxNFullSymMatrix& matrix, const Limits& limits) {
    DropFactor();
    if (matrix.GetSize() != _dim || _polynomialCount < 0 || _polynomialCount > _dim) return 0;
    if (_polynomialCount == _dim) {
        _underConstraint = _dim > 0 ? 1 : 0;
        return 0;
    }
    try {
        auto factor = std::make_unique<Factor>(matrix, _dim - _polynomialCount);
        if (!factor->FindPolynomialBasis(matrix, _polynomialBlocks, limits.rankTolerance)) return 0;
        _polynomialRank = factor->Rank();
        _underConstraint = _polynomialRank < _polynomialCount ? 1 : 0;
        if (_underConstraint && limits.needsFullRank) return 0;
        if (!factor->Factorize(limits.relativePivot, _progress)) return 0;
        _factor = std::move(factor);
        _done = 1;
    } catch (const std::bad_alloc&) {
        _outOfMemory = true;
    }
    return _done;
}

int CondPositiveChol::Solve(const double* b, double* x, int count) const {
    if (!_factor || !b || !x || count < 1) return 1;
    const std::ptrdiff_t total = std::ptrdiff_t{_dim} * count;
    if (x != b) std::copy_n(b, total, x);
    try {
        for (std::ptrdiff_t first = 0; first < total; first += _dim) _factor->Solve(x + first);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kiv::AllFinite(x, total) ? 0 : 1;
}
