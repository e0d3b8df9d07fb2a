#include "DenseLu.h"

#include "EigenHeaders.h"
#include "KIVMathMxNMatrix.h"
#include "LargeArrays.h"
#include "VectorKernels.h"

#include <Eigen/LU>

namespace kiv {
namespace {

using Eigen::Index;
using VectorView = Eigen::Map<Eigen::ArrayXd>;

constexpr int kMaxEquilibrationPasses = 20;

enum class Norm { Sum, Max };

/// Divides each scale by the root of its norm, to a power of 2. Returns whether any changed.
bool Rescale(const Eigen::ArrayXd& norms, VectorView scales) {
    bool changed = false;
    for (Index i = 0; i < scales.size(); ++i) {
        const double factor = InversePowerOfTwo(std::sqrt(norms[i]));
        scales[i] *= factor;
        changed = changed || factor != 1.0;
    }
    return changed;
}

/// Ruiz's iteration. It treats rows and columns alike, so a symmetric matrix is scaled symmetrically.
void Equilibrate(const double* matrix, Norm norm, VectorView rowScales, VectorView columnScales) {
    const Index n = rowScales.size();
    Eigen::ArrayXd rowNorms(n);
    Eigen::ArrayXd columnNorms(n);
    Eigen::ArrayXd row(n);
    for (int pass = 0; pass < kMaxEquilibrationPasses; ++pass) {
        columnNorms.setZero();
        for (Index i = 0; i < n; ++i) {
            row = Eigen::Map<const Eigen::ArrayXd>(matrix + i * n, n).abs() * rowScales[i] * columnScales;
            if (norm == Norm::Sum) {
                rowNorms[i] = row.sum();
                columnNorms += row;
            } else {
                rowNorms[i] = row.maxCoeff();
                columnNorms = columnNorms.max(row);
            }
        }
        const bool rowsChanged = Rescale(rowNorms, rowScales);
        if (!Rescale(columnNorms, columnScales) && !rowsChanged) return;
    }
}

} // namespace

DenseLu::DenseLu(const KIVMathMxNMatrix& matrix)
    : _size(matrix.GetNbRows()), _rowScales(_size, 1.0), _columnScales(_size, 1.0),
      _factors(FilledArray(static_cast<std::size_t>(_size) * _size, 0.0)) {
    if (_size == 0) return;
    const VectorView rowScales(_rowScales.data(), _size);
    const VectorView columnScales(_columnScales.data(), _size);

    // Ruiz's iteration would share the unit of an equation between its row and the columns.
    const Eigen::Map<const RowMajorMatrix> source(matrix.GetCoefficients(), _size, _size);
    if (source != source.transpose()) {
        for (Index i = 0; i < _size; ++i) _rowScales[i] = InversePowerOfTwo(source.row(i).cwiseAbs().maxCoeff());
    }

    // Largest entries alone do not fix the scales: in a saddle-point matrix one polynomial column satisfies every row,
    // however small the kernel block. Sums balance the blocks; largest entries then give the pivots their unit.
    Equilibrate(matrix.GetCoefficients(), Norm::Sum, rowScales, columnScales);
    Equilibrate(matrix.GetCoefficients(), Norm::Max, rowScales, columnScales);

    Eigen::Map<Eigen::MatrixXd> factors(_factors.data(), _size, _size);
    factors = rowScales.matrix().asDiagonal() * source * columnScales.matrix().asDiagonal();
    const Eigen::PartialPivLU<Eigen::Ref<Eigen::MatrixXd>> lu(factors);
    const auto& places = lu.permutationP().indices();
    _rowPlaces.assign(places.data(), places.data() + _size);
    _permutationSign = static_cast<double>(lu.permutationP().determinant());
}

bool DenseLu::IsRegular(double minPivot) const {
    for (Index i = 0; i < _size; ++i) {
        const double pivot = std::abs(_factors[i * _size + i]);
        if (pivot == 0.0 || pivot < minPivot) return false;
    }
    return AllFinite(_factors.data(), std::ssize(_factors));
}

void DenseLu::Solve(double* x, int count) const {
    if (_size == 0) return;
    Eigen::Map<Eigen::MatrixXd> solutions(x, _size, count);
    Eigen::VectorXd permuted(_size);
    for (Index k = 0; k < count; ++k) {
        for (Index i = 0; i < _size; ++i) permuted[_rowPlaces[i]] = solutions(i, k) * _rowScales[i];
        solutions.col(k) = permuted;
    }
    const Eigen::Map<const Eigen::MatrixXd> factors(_factors.data(), _size, _size);
    factors.triangularView<Eigen::UnitLower>().solveInPlace(solutions);
    factors.triangularView<Eigen::Upper>().solveInPlace(solutions);
    solutions.array().colwise() *= Eigen::Map<const Eigen::ArrayXd>(_columnScales.data(), _size);
}

double DenseLu::Determinant() const {
    double determinant = _permutationSign;
    for (Index i = 0; i < _size; ++i) determinant *= _factors[i * _size + i] / _rowScales[i] / _columnScales[i];
    return determinant;
}

} // namespace kiv
