#pragma once

#include "KIVMathMxNMatrix.h"

#include <vector>

/// The polynomial side of a matrix-free solve, through the singular value decomposition P = U S V^T of the n x c matrix
/// of the polynomial terms at the centres. Terms that depend on the others there, as on a plane, are left out.
///
/// Operations give 0 on success, and 666 for a null vector or after a failed decomposition.
class KIVFMMPolynomialManager {
public:
    /// Borrows the matrix, and runs Init.
    explicit KIVFMMPolynomialManager(const KIVMathMxNMatrix* matrix) : _matrix(matrix) { Init(); }

    /// Decomposes the matrix; 1 when that fails.
    int Init();

    /// Removes from n values their mean and their least-squares polynomial.
    int Project(double* values) const;
    /// The c coefficients, of the smallest norm, of the least-squares polynomial of n values.
    int LeastSquaresCoefficients(const double* values, double* coefficients) const;
    /// The n values of a polynomial at the centres.
    int EvaluatePolynomial(const double* coefficients, double* values) const;

private:
    const KIVMathMxNMatrix* _matrix;
    KIVMathMxNMatrix _u;
    KIVMathMxNMatrix _v;
    std::vector<double> _inverseSigma; // empty without a decomposition
};

namespace kiv {

/// Projects n values off the constants.
void SubtractMean(double* values, int count);

} // namespace kiv
