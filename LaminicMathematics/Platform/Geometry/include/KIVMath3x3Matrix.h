#pragma once

#include "KIVMathVector.h"

/// A 3 x 3 matrix, indexed from 0, that acts on column vectors.
class KIV_EXPORT KIVMath3x3Matrix {
public:
    /// The identity.
    constexpr KIVMath3x3Matrix() = default;
    /// Row by row.
    constexpr KIVMath3x3Matrix(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
                               double a32, double a33)
        : _rows{{a11, a12, a13}, {a21, a22, a23}, {a31, a32, a33}} {}

    static constexpr KIVMath3x3Matrix FromRows(const KIVMathVector& a, const KIVMathVector& b, const KIVMathVector& c) {
        return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    }
    static constexpr KIVMath3x3Matrix FromColumns(const KIVMathVector& a, const KIVMathVector& b,
                                                  const KIVMathVector& c) {
        return {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
    }
    static constexpr KIVMath3x3Matrix Zero() { return FromRows({}, {}, {}); }
    /// The product a b^T.
    static constexpr KIVMath3x3Matrix Outer(const KIVMathVector& a, const KIVMathVector& b) {
        return FromRows(a.x * b, a.y * b, a.z * b);
    }

    constexpr double GetCoef(int row, int column) const { return _rows[row][column]; }
    constexpr void SetCoef(int row, int column, double value) { _rows[row][column] = value; }
    constexpr const KIVMathVector& GetRow(int row) const { return _rows[row]; }
    constexpr KIVMathVector GetColumn(int column) const {
        return {_rows[0][column], _rows[1][column], _rows[2][column]};
    }

    constexpr KIVMathVector operator*(const KIVMathVector& v) const {
        return {_rows[0].Dot(v), _rows[1].Dot(v), _rows[2].Dot(v)};
    }
    constexpr KIVMath3x3Matrix operator*(const KIVMath3x3Matrix& b) const {
        return FromColumns(*this * b.GetColumn(0), *this * b.GetColumn(1), *this * b.GetColumn(2));
    }
    constexpr KIVMath3x3Matrix operator*(double factor) const {
        return FromRows(_rows[0] * factor, _rows[1] * factor, _rows[2] * factor);
    }
    constexpr KIVMath3x3Matrix operator+(const KIVMath3x3Matrix& b) const {
        return FromRows(_rows[0] + b._rows[0], _rows[1] + b._rows[1], _rows[2] + b._rows[2]);
    }
    constexpr KIVMath3x3Matrix operator-(const KIVMath3x3Matrix& b) const { return *this + b * -1; }
    constexpr KIVMath3x3Matrix& operator+=(const KIVMath3x3Matrix& b) { return *this = *this + b; }
    constexpr bool operator==(const KIVMath3x3Matrix&) const = default;

    constexpr KIVMath3x3Matrix Transposed() const { return FromColumns(_rows[0], _rows[1], _rows[2]); }
    constexpr double Determinant() const { return _rows[0].Dot(_rows[1].Cross(_rows[2])); }

    /// False, leaving `inverse` alone, when the matrix is singular relative to its own size.
    bool Inverse(KIVMath3x3Matrix& inverse) const;

    /// The eigenvalues of a symmetric matrix, ascending, and three orthonormal eigenvectors: the coordinate axes when
    /// it is diagonal. The count is 3, or 0 when a coefficient is not finite.
    void EigenVectors(int& count, double* values, KIVMathVector* vectors) const;

    /// Writes the rows to the trace stream.
    void Dump() const;

private:
    KIVMathVector _rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
