#pragma once

#include "KIVMathMxNMatrix.h"

/// A dense square matrix.
class KIVMathNxNMatrix : public KIVMathMxNMatrix {
public:
    KIVMathNxNMatrix() = default;
    explicit KIVMathNxNMatrix(int size, double value = 0.0) : KIVMathMxNMatrix(size, size, value) {}

    int GetSize() const { return GetNbRows(); }

    /// By elimination with row pivoting; 1 for an empty matrix.
    double Determinant() const;
};
