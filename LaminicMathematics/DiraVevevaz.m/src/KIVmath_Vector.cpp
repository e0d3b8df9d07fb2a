/*
 * Implements vector sums, differences, products and the norm. The in-place operations take their
 * length from this vector, and the forms that return a vector apply them to a copy.
 */
#include "KIVmath_Vector.h"

#include <cmath>

// Both operands need at least Length() elements; their lower bounds may differ.
void KIVmath_Vector::Add(const KIVmath_Vector& left, const KIVmath_Vector& right) {
    for (int k = 0; k < Length(); ++k) Items()[k] = left(left.Lower() + k) + right(right.Lower() + k);
}

void KIVmath_Vector::Subtract(const KIVmath_Vector& other) {
    for (int k = 0; k < Length(); ++k) Items()[k] -= other(other.Lower() + k);
}

void KIVmath_Vector::Multiply(double factor, const KIVmath_Vector& other) {
    for (int k = 0; k < Length(); ++k) Items()[k] = factor * other(Lower() + k);
}

KIVmath_Vector KIVmath_Vector::Added(const KIVmath_Vector& other) const {
    KIVmath_Vector result(*this);
    result.Add(other);
    return result;
}

KIVmath_Vector KIVmath_Vector::Subtracted(const KIVmath_Vector& other) const {
    KIVmath_Vector result(*this);
    result.Subtract(other);
    return result;
}

KIVmath_Vector KIVmath_Vector::Multiplied(double factor) const {
    KIVmath_Vector result(*this);
    result.Multiply(factor);
    return result;
}

// The dot product, paired by position: (1, 2) and (3, 4) give 11, and an empty vector gives 0.
double KIVmath_Vector::Multiplied(const KIVmath_Vector& other) const {
    double sum = 0;
    for (int k = 0; k < Length(); ++k) sum += Items()[k] * other(other.Lower() + k);
    return sum;
}

double KIVmath_Vector::Norm() const {
    return std::sqrt(Norm2());
}
