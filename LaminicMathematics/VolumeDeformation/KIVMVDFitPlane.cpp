/*
 * Fits a plane through the centroid of the points, with its normal along an eigenvector of their
 * covariance, or along Z when there are fewer than four points or they spread in less than two
 * directions.
 */
#include "KIVMVDFitPlane.h"

#include "KIVCompensatedSum.h"
#include "KIVMath3x3Matrix.h"

namespace {

constexpr std::size_t kMinPoints = 4;
// In squared length units, so it depends on the scale of the model: it matches a standard
// deviation of 0.001.
constexpr double kMinVariance = 1e-6;

/// The mean of term(point), a vector or a matrix, by Kahan's compensated summation.
template <class Value, class Term>
Value Mean(const KIVMVDPoints& points, const Value& zero, Term term) {
    const Value sum =
        kiv::CompensatedSum(points, zero, [&](const KIVMVDPoint& point) { return term(kiv::FromArray(point)); });
    return points.empty() ? zero : sum * (1 / static_cast<double>(points.size()));
}

// Every point weighs the same, 1 / n.
void WeightedCovariance(const KIVMVDPoints& points, const KIVMathPoint& centre, double eigenvalues[3],
                        KIVMathVector eigenvectors[3], int& count) {
    const auto spread = [&](const KIVMathPoint& p) { return KIVMath3x3Matrix::Outer(p - centre, p - centre); };
    Mean(points, KIVMath3x3Matrix::Zero(), spread).EigenVectors(count, eigenvalues, eigenvectors);
}

} // namespace

KIVMathPlane FitPlane(const KIVMVDPoints& points) {
    const KIVMathPoint centre(Mean(points, KIVMathVector(), [](const KIVMathPoint& p) { return p.AsVector(); }));
    if (points.size() >= kMinPoints) {
        int count = 3;
        double variances[3];
        KIVMathVector axes[3];
        WeightedCovariance(points, centre, variances, axes, count);
        // Points along a line have a second variance near zero, which leaves the normal
        // undetermined.
        if (variances[1] > kMinVariance) return {centre, axes[0]};
    }
    return {centre, {0, 0, 1}};
}
