#pragma once

#include "KIVMathBox.h"

#include <array>
#include <span>
#include <vector>

namespace kiv {

/// A number of Chebyshev nodes, or of polynomials, along each axis.
using GridSize = std::array<int, 3>;
constexpr int kMaxGridSize = 12;

constexpr int CountNodes(const GridSize& size) {
    return size[0] * size[1] * size[2];
}

/// A box as the domain [-1, 1]^3 of the polynomials T_abc = T_a(x) T_b(y) T_c(z). It is never quite flat.
struct ChebyshevBox {
    explicit ChebyshevBox(const KIVMathBox& box);

    /// The grid of Chebyshev roots; z runs fastest.
    std::vector<KIVMathPoint> Nodes(const GridSize& size) const;

    KIVMathPoint centre;
    KIVMathVector halfExtent;
};

/// One number per T_abc of a box, in one of two dual roles: the MOMENTS, sum of w_j T_abc(p_j), of weighted points, or
/// the coefficients of a polynomial, its SERIES. Empty by default, which stands for zero.
class ChebyshevBlock {
public:
    ChebyshevBlock() = default;

    bool IsEmpty() const { return _values.empty(); }
    double LargestMagnitude() const;
    ChebyshevBlock& operator+=(const ChebyshevBlock& other);

    /// All moments, up to kMaxGridSize.
    static ChebyshevBlock Moments(const ChebyshevBox& box, std::span<const KIVMathPoint> points, const double* weights);
    /// The same points' moments in a box around this one's. Exact.
    ChebyshevBlock WidenMoments(const ChebyshevBox& from, const ChebyshevBox& to) const;
    /// The weights at the nodes of a grid that have the same moments below its size.
    std::vector<double> NodeWeights(const GridSize& size) const;

    /// The series that takes these values at the nodes of a grid.
    static ChebyshevBlock Interpolate(const GridSize& size, std::vector<double> values);
    /// The same polynomial's series in a box inside this one's. Exact.
    ChebyshevBlock NarrowSeries(const ChebyshevBox& from, const ChebyshevBox& to) const;
    /// Adds the polynomial's value at each point.
    void AddValues(const ChebyshevBox& box, std::span<const KIVMathPoint> points, double* values) const;

private:
    using Matrix = std::array<std::array<double, kMaxGridSize>, kMaxGridSize>;

    ChebyshevBlock(const GridSize& size, std::vector<double> values) : _size(size), _values(std::move(values)) {}
    explicit ChebyshevBlock(const GridSize& size) : _size(size), _values(CountNodes(size)) {}

    int Offset(int a, int b) const { return (a * _size[1] + b) * _size[2]; }
    ChebyshevBlock Resized(const GridSize& size) const;
    ChebyshevBlock TransformFirstAxis(const Matrix& matrix) const;
    template <class MatrixOfAxis>
    ChebyshevBlock Transform(MatrixOfAxis matrixOfAxis) const;

    GridSize _size{};
    std::vector<double> _values;
};

} // namespace kiv
