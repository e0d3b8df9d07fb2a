#pragma once

#include "CompressedRows.h"

#include <array>
#include <vector>

/// A sparse symmetric matrix, stored as its lower triangle in compressed rows (see kiv::CompressedRows for the arrays).
/// The diagonal entry of a row, when it has one, comes last. Iterative solvers derive from it.
class KIVMathSparseSymMatrix : public kiv::CompressedRows {
public:
    KIVMathSparseSymMatrix(int dimension, int entries) : CompressedRows(dimension, entries) {}
    virtual ~KIVMathSparseSymMatrix() = default;

    int GetDimension() const { return GetNbRows(); }

    /// y = A x over both triangles; x and y must not overlap. Returns 0, or 1 for a null vector.
    virtual int Multiply(const double* x, double* y) const;

protected:
    static constexpr int kWorkVectorCount = 6;

    /// Provides the work vectors, of GetDimension() values each; later calls keep them and what they hold.
    /// Returns 0, or 1 when memory runs out.
    int InitSolve();

    /// Work vector 0 to 5, after InitSolve.
    double* GetWorkVector(int index) { return _work.at(index).data(); }

private:
    std::array<std::vector<double>, kWorkVectorCount> _work;
};
