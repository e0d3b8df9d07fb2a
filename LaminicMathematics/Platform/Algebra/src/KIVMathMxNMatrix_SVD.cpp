/*
 * Decomposes the matrix as U diag(sigma) V^T, with V itself returned and not its transpose. The
 * outputs are sized by the column count even when there are fewer rows: a 2 x 3 matrix gives a 2 x
 * 3 u with two computed columns, a 3 x 3 v, and three sigma values, the last being 0.
 */
#include "KIVMathMxNMatrix.h"

#include "EigenHeaders.h"
#include "VectorKernels.h"

#include <Eigen/SVD>

int KIVMathMxNMatrix::SVD(KIVMathMxNMatrix& u, double* sigma, KIVMathMxNMatrix& v) const {
    if (!sigma || _coefficients.empty() || !kiv::AllFinite(GetCoefficients(), std::ssize(_coefficients))) return 1;
    const int rows = _rows; // u or v may be this matrix
    const int columns = _columns;
    const int thin = std::min(rows, columns);

    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(Eigen::Map<const kiv::RowMajorMatrix>(GetCoefficients(), rows, columns),
                                                Eigen::ComputeThinU | Eigen::ComputeFullV);
    // The decomposition holds its own results by now, so overwriting this matrix does no harm.
    u = KIVMathMxNMatrix(rows, columns);
    v = KIVMathMxNMatrix(columns, columns);
    Eigen::Map<kiv::RowMajorMatrix>(u.GetCoefficients(), rows, columns).leftCols(thin) = svd.matrixU();
    Eigen::Map<kiv::RowMajorMatrix>(v.GetCoefficients(), columns, columns) = svd.matrixV();
    std::copy_n(svd.singularValues().data(), thin, sigma);
    std::fill(sigma + thin, sigma + columns, 0.0);
    return 0;
}
