#pragma once

#include "KIVMath3x3Matrix.h"
#include "KIVMathPoint.h"

/// An affine transformation, p -> matrix p + vector.
class KIV_EXPORT KIVMathTransformation {
public:
    /// The identity.
    KIVMathTransformation() = default;
    explicit KIVMathTransformation(const KIVMath3x3Matrix& matrix, const KIVMathVector& vector = {})
        : _matrix(matrix), _vector(vector) {}

    const KIVMath3x3Matrix& GetMatrix() const { return _matrix; }
    const KIVMathVector& GetVector() const { return _vector; }
    void SetMatrix(const KIVMath3x3Matrix& matrix) { _matrix = matrix; }
    void SetVector(const KIVMathVector& vector) { _vector = vector; }

    bool IsIdentity() const { return *this == KIVMathTransformation(); }
    bool operator==(const KIVMathTransformation&) const = default;

    KIVMathPoint operator*(const KIVMathPoint& p) const { return KIVMathPoint(_matrix * p.AsVector() + _vector); }
    /// A vector is not translated.
    KIVMathVector operator*(const KIVMathVector& v) const { return _matrix * v; }
    /// This transformation after `first`.
    KIVMathTransformation operator*(const KIVMathTransformation& first) const {
        return KIVMathTransformation(_matrix * first._matrix, _matrix * first._vector + _vector);
    }

    /// False, leaving `inverse` alone, when the matrix is singular.
    bool Inverse(KIVMathTransformation& inverse) const {
        KIVMath3x3Matrix matrix;
        if (!_matrix.Inverse(matrix)) return false;
        inverse = KIVMathTransformation(matrix, -(matrix * _vector));
        return true;
    }

private:
    KIVMath3x3Matrix _matrix;
    KIVMathVector _vector;
};
