#pragma once

#include "KIVMath3x3Matrix.h"
#include "KIVRefCounted.h"

/// A constant metric: the squared length of d is d . (matrix d). Immutable; make it with new. The count starts at 0.
///
/// A solve with a matrix that is not symmetric positive definite returns 666.
class KIV_EXPORT KIVMathMarshMetric : public KIVRefCounted {
public:
    explicit KIVMathMarshMetric(const KIVMath3x3Matrix& matrix) : _matrix(matrix) {}

    const KIVMath3x3Matrix& GetMatrix() const { return _matrix; }

    /// The symmetric square root, which maps to a space where the metric is the usual one. False when there is none.
    bool GetRoot(KIVMath3x3Matrix& root) const;

private:
    KIVMath3x3Matrix _matrix;
};
