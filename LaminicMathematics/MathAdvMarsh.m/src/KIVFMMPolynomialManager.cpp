/*
 * Splits values given at the centres into a polynomial part and a remainder, by least squares.
 * Init has to succeed first: it keeps the factors and the inverted singular values, and while that
 * list is empty Project and LeastSquaresCoefficients refuse to work. Project needs U alone,
 * whereas LeastSquaresCoefficients goes through all three factors to reach coefficients, which
 * EvaluatePolynomial turns back into values with the borrowed matrix.
 */
#include "KIVFMMPolynomialManager.h"

#include "KIVMathReport.h"
#include "KIVSurfAlgebraMethods.h"

#include <numeric>

namespace {

constexpr double kMinRelativeSigma = 1.61e-6;

} // namespace

void kiv::SubtractMean(double* values, int count) {
    const double mean = std::accumulate(values, values + count, 0.0) / count;
    for (int i = 0; i < count; ++i) values[i] -= mean;
}

int KIVFMMPolynomialManager::Init() {
    _inverseSigma.clear();
    if (!_matrix) return KIV_REPORT_NULL(kiv::kNullInput);
    std::vector<double> sigma(_matrix->GetNbColumns());
    if (_matrix->SVD(_u, sigma.data(), _v) != 0) return KIV_REPORT(" Echec de SVD!", kiv::kFailure);
    const double threshold = sigma[0] * kMinRelativeSigma;
    // A dropped direction gets 0 for its inverse, which Project takes as a mark and which cancels
    // the direction in LeastSquaresCoefficients. If the first singular value is 100, those under
    // 0.000161 are dropped. The test against 0 counts when they are all 0: the threshold is then 0
    // too, and the first test lets them through to the division.
    for (const double value : sigma) _inverseSigma.push_back(value < threshold || value == 0 ? 0 : 1 / value);
    return 0;
}

int KIVFMMPolynomialManager::Project(double* values) const {
    if (_inverseSigma.empty() || !values) return KIV_REPORT_NULL(kiv::kNullInput);
    const int count = _u.GetNbRows();
    std::vector<double> alongU(_inverseSigma.size()), polynomial(count);
    kiv::SubtractMean(values, count);
    _u.LeftMultiply(values, alongU.data());
    // The columns of U beyond the rank are no polynomials: the solution needs those directions.
    for (std::size_t j = 0; j < alongU.size(); ++j)
        if (_inverseSigma[j] == 0) alongU[j] = 0;
    _u.Multiply(alongU.data(), polynomial.data());
    return KIVSurfAlgebraMethods::SubstractVector(polynomial.data(), values, count);
}

int KIVFMMPolynomialManager::LeastSquaresCoefficients(const double* values, double* coefficients) const {
    if (_inverseSigma.empty() || !values || !coefficients) return KIV_REPORT_NULL(kiv::kNullInput);
    std::vector<double> alongU(_inverseSigma.size());
    _u.LeftMultiply(values, alongU.data());
    for (std::size_t j = 0; j < alongU.size(); ++j) alongU[j] *= _inverseSigma[j];
    _v.Multiply(alongU.data(), coefficients);
    return 0;
}

int KIVFMMPolynomialManager::EvaluatePolynomial(const double* coefficients, double* values) const {
    if (!_matrix || !coefficients || !values) return KIV_REPORT_NULL(kiv::kNullInput);
    _matrix->Multiply(coefficients, values);
    return 0;
}
