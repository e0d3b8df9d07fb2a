#include "PolynomialBasis.h"

#include "VectorKernels.h"

#include <vector>

namespace kiv {
namespace {

constexpr double kMinColumnScale = 1e-5;   // keeps a constant column of mere rounding below the rank tolerance
constexpr double kFreeConstantPart = 1e-8; // a null vector with less outside the constants moves only those

struct Decomposition {
    KIVMathMxNMatrix u;
    std::vector<double> sigma;
    KIVMathMxNMatrix v;

    int CountAbove(double limit) const {
        return static_cast<int>(std::count_if(sigma.begin(), sigma.end(), [=](double s) { return s > limit; }));
    }
};

std::optional<Decomposition> Decompose(const KIVMathMxNMatrix& matrix) {
    Decomposition svd;
    svd.sigma.resize(matrix.GetNbColumns());
    if (matrix.SVD(svd.u, svd.sigma.data(), svd.v) != 0) return std::nullopt;
    return svd;
}

/// Monomials of points far from the origin dwarf the constant: brings their columns down to its size, and returns the
/// scales. No column is scaled up, since a small one may be nothing but rounding, as z is on the plane z = 0.
std::vector<double> ShrinkLargeColumns(KIVMathMxNMatrix& p) {
    std::vector<double> sizes(p.GetNbColumns(), 0.0);
    for (int i = 0; i < p.GetNbRows(); ++i) {
        for (int j = 0; j < p.GetNbColumns(); ++j) sizes[j] = std::max(sizes[j], std::abs(p.GetCoef(i, j)));
    }
    const double target = std::max(sizes[0], kMinColumnScale * *std::max_element(sizes.begin(), sizes.end()));
    std::vector<double> scales(sizes.size(), 1.0);
    for (int j = 0; j < p.GetNbColumns(); ++j) {
        if (sizes[j] <= target) continue;
        scales[j] = InversePowerOfTwo(sizes[j] / target);
        for (int i = 0; i < p.GetNbRows(); ++i) p.SetCoef(i, j, p.GetCoef(i, j) * scales[j]);
    }
    return scales;
}

/// Adds to each column of `coefficients` the combination of null vectors that makes its non-constant part smallest.
void MinimiseNonConstantPart(const KIVMathMxNMatrix& nullSpace, int blocks, KIVMathMxNMatrix& coefficients) {
    const int terms = nullSpace.GetNbRows();
    const int freedom = nullSpace.GetNbColumns();
    KIVMathMxNMatrix nonConstant = nullSpace;
    for (int block = 0; block < blocks; ++block) {
        for (int k = 0; k < freedom; ++k) nonConstant.SetCoef(block * (terms / blocks), k, 0.0);
    }
    const auto svd = Decompose(nonConstant);
    if (!svd) return;
    const int rank = svd->CountAbove(kFreeConstantPart);

    std::vector<double> column(terms);
    std::vector<double> shift(terms);
    std::vector<double> spectral(freedom);
    std::vector<double> combination(freedom);
    for (int k = 0; k < coefficients.GetNbColumns(); ++k) {
        for (int j = 0; j < terms; ++j) column[j] = coefficients.GetCoef(j, k);
        svd->u.LeftMultiply(column.data(), spectral.data());
        for (int j = 0; j < freedom; ++j) spectral[j] = j < rank ? spectral[j] / svd->sigma[j] : 0.0;
        svd->v.Multiply(spectral.data(), combination.data());
        nullSpace.Multiply(combination.data(), shift.data());
        for (int j = 0; j < terms; ++j) coefficients.SetCoef(j, k, column[j] - shift[j]);
    }
}

} // namespace

std::optional<PolynomialBasis> PolynomialBasis::Of(KIVMathMxNMatrix p, int blocks, double tolerance) {
    const int n = p.GetNbRows();
    const int terms = p.GetNbColumns();
    if (terms == 0) return PolynomialBasis{KIVMathMxNMatrix(0, n), KIVMathMxNMatrix()};

    const std::vector<double> scales = blocks > 0 ? ShrinkLargeColumns(p) : std::vector<double>(terms, 1.0);
    const auto svd = Decompose(p);
    if (!svd) return std::nullopt;
    const int rank = svd->CountAbove(tolerance * svd->sigma[0]);

    PolynomialBasis basis{KIVMathMxNMatrix(rank, n), KIVMathMxNMatrix(terms, rank)};
    for (int k = 0; k < rank; ++k) {
        for (int i = 0; i < n; ++i) basis.range.SetCoef(k, i, svd->u.GetCoef(i, k));
        for (int j = 0; j < terms; ++j) {
            basis.coefficients.SetCoef(j, k, scales[j] * svd->v.GetCoef(j, k) / svd->sigma[k]);
        }
    }
    if (rank < terms) {
        KIVMathMxNMatrix nullSpace(terms, terms - rank);
        for (int j = 0; j < terms; ++j) {
            for (int k = rank; k < terms; ++k) nullSpace.SetCoef(j, k - rank, scales[j] * svd->v.GetCoef(j, k));
        }
        MinimiseNonConstantPart(nullSpace, blocks, basis.coefficients);
    }
    return basis;
}

} // namespace kiv
