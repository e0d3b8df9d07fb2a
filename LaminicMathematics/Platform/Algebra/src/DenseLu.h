#pragma once

#include <vector>

class KIVMathMxNMatrix;

namespace kiv {

/// Blocked LU with row pivoting of a square matrix whose rows and columns are first equilibrated by powers of 2.
class DenseLu {
public:
    /// A pivot below this is rounding: the matrix is singular to working precision.
    static constexpr double kRoundingPivot = 1e-15;

    explicit DenseLu(const KIVMathMxNMatrix& matrix);

    /// True when the factors are finite and every pivot is non-zero and at least `minPivot` in magnitude.
    bool IsRegular(double minPivot) const;

    /// Solves in place `count` right-hand sides stored one after another.
    void Solve(double* x, int count) const;

    double Determinant() const;

private:
    int _size;
    std::vector<double> _rowScales;
    std::vector<double> _columnScales;
    std::vector<double> _factors; // by columns
    std::vector<int> _rowPlaces;  // where the pivoting took each row
    double _permutationSign = 1.0;
};

} // namespace kiv
