#pragma once

#include "KIVmath_BaseVector.h"

/// The dense real vector of the math kernel, with any index range.
///
/// Operations run over this vector's length and pair elements by position, reading each other vector from its own lower
/// index; one that is too short raises KIVStandard_Error. A returned vector has this vector's bounds.
class KIV_EXPORT KIVmath_Vector : public KIVmath_BaseVector<double> {
public:
    using KIVmath_BaseVector::KIVmath_BaseVector;

    /// The same as assignment.
    KIVmath_Vector& Initialized(const KIVmath_Vector& other) { return *this = other; }

    void Add(const KIVmath_Vector& other) { Add(*this, other); }
    /// Sets this vector to left + right.
    void Add(const KIVmath_Vector& left, const KIVmath_Vector& right);
    void Subtract(const KIVmath_Vector& other);
    void Multiply(double factor) { Multiply(factor, *this); }
    /// Sets this vector to factor * other. Pairs elements by equal index, unlike every other operation.
    void Multiply(double factor, const KIVmath_Vector& other);

    KIVmath_Vector Added(const KIVmath_Vector& other) const;
    KIVmath_Vector Subtracted(const KIVmath_Vector& other) const;
    KIVmath_Vector Multiplied(double factor) const;
    KIVmath_Vector TMultiplied(double factor) const { return Multiplied(factor); }
    KIVmath_Vector Opposite() const { return Multiplied(-1.0); }

    /// The dot product.
    double Multiplied(const KIVmath_Vector& other) const;
    /// The sum of the squares of the elements.
    double Norm2() const { return Multiplied(*this); }
    double Norm() const;

    void operator+=(const KIVmath_Vector& other) { Add(other); }
    void operator-=(const KIVmath_Vector& other) { Subtract(other); }
    void operator*=(double factor) { Multiply(factor); }
    KIVmath_Vector operator+(const KIVmath_Vector& other) const { return Added(other); }
    KIVmath_Vector operator-(const KIVmath_Vector& other) const { return Subtracted(other); }
    KIVmath_Vector operator-() const { return Opposite(); }
    KIVmath_Vector operator*(double factor) const { return Multiplied(factor); }
    double operator*(const KIVmath_Vector& other) const { return Multiplied(other); }
};
