/*
 * Builds the symmetric square root of the metric's matrix by summing each eigenvector's outer
 * product with itself, weighted by the root of its eigenvalue.
 */
#include "KIVMathMarshMetric.h"

bool KIVMathMarshMetric::GetRoot(KIVMath3x3Matrix& root) const {
    constexpr double kRounding = 1e-12;
    int count = 0;
    double values[3];
    KIVMathVector vectors[3];
    _matrix.EigenVectors(count, values, vectors);
    // Negated so that a NaN eigenvalue is refused too.
    if (count != 3 || !(values[0] > 0)) return false;

    root = KIVMath3x3Matrix::Zero();
    for (int i = 0; i < 3; ++i) {
        if (!((_matrix.GetRow(i) - _matrix.GetColumn(i)).Norm() <= kRounding * values[2])) return false;
        root += KIVMath3x3Matrix::Outer(vectors[i], vectors[i]) * std::sqrt(values[i]);
    }
    return true;
}
