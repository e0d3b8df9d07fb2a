#pragma once

#include "KIVMathApproxPatch.h"

/// A function on the Gauss grid of the square, folded by its symmetries: for each pair of positive roots, the four
/// signed sums of its values at (+-s, +-t) that are even (0) or odd (1) in s and in t. A Jacobi coefficient needs only
/// the sums of its own parities. Roots are numbered from 1.
class KIVMathApproxPatch::ParitySums {
public:
    /// The even and the odd part of a function of one variable, by root.
    using Parts = std::array<std::span<const double>, 2>;

    ParitySums(int nbRootsU, int nbRootsV)
        : _rowSize(nbRootsU + 1), _nbRows(nbRootsV + 1), _sums(4 * kiv::kSurfaceDimension * _nbRows * _rowSize) {}

    /// The sums of component d at root p of V, by root of U.
    const double* Row(int d, int parityS, int parityT, int p) const { return &_sums[Offset(d, parityS, parityT, p)]; }
    double* Row(int d, int parityS, int parityT, int p) { return &_sums[Offset(d, parityS, parityT, p)]; }

    /// Subtracts factor * g(s) * h(t) from component d.
    void SubtractProduct(int d, double factor, const Parts& g, const Parts& h) {
        for (const int parityS : {0, 1})
            for (const int parityT : {0, 1})
                for (int p = 1; p < _nbRows; ++p) {
                    double* row = Row(d, parityS, parityT, p);
                    const double* alongS = g[parityS].data();
                    const double height = factor * h[parityT][p];
#pragma omp simd
                    for (int q = 0; q < _rowSize; ++q) row[q] -= height * alongS[q];
                }
    }

private:
    int Offset(int d, int parityS, int parityT, int p) const {
        return (((d * 2 + parityS) * 2 + parityT) * _nbRows + p) * _rowSize;
    }

    int _rowSize;
    int _nbRows;
    std::vector<double> _sums;
};
