/*
 * Carries weighted points to a grid, and grid values back to points, through products of Chebyshev
 * polynomials on nested boxes. Moments sums up the points of a box, WidenMoments restates the sums
 * for a surrounding box, and NodeWeights turns them into weights on a grid. The other way,
 * Interpolate makes a series from grid values, NarrowSeries restates it in an inner box, and
 * AddValues evaluates it at points. Transform applies each change of basis, one matrix per axis.
 */
#include "ChebyshevBlock.h"

#include "VectorKernels.h"

#include <algorithm>
#include <limits>

namespace kiv {
namespace {

using Row = std::array<double, kMaxGridSize>;
using Matrix = std::array<Row, kMaxGridSize>;

Matrix Transposed(const Matrix& matrix) {
    Matrix transposed;
    for (int i = 0; i < kMaxGridSize; ++i)
        for (int j = 0; j < kMaxGridSize; ++j) transposed[j][i] = matrix[i][j];
    return transposed;
}

/// Interpolation at the roots of one T_m.
struct Rule {
    Row nodes{};
    Matrix cardinals{}; ///< row k: the series that is 1 at node k and 0 at the others
    Matrix weights{};   ///< its transpose
};

// The first call builds the rules of all sizes; later ones only index. Entries from m on stay 0,
// so loops over all kMaxGridSize columns do no harm.
const Rule& RuleOf(int size) {
    static const auto rules = [] {
        std::array<Rule, kMaxGridSize + 1> all;
        for (int m = 1; m <= kMaxGridSize; ++m) {
            for (int k = 0; k < m; ++k) {
                const double angle = KIVPI * (k + 0.5) / m;
                all[m].nodes[k] = std::cos(angle);
                // Discrete orthogonality at the roots gives these coefficients. For m = 2 the
                // nodes are 0.707 and -0.707, and row 0 is 0.5 + 0.707 T_1: 1 at the first node, 0
                // at the second.
                for (int a = 0; a < m; ++a) all[m].cardinals[k][a] = (a == 0 ? 1.0 : 2.0) / m * std::cos(a * angle);
            }
            all[m].weights = Transposed(all[m].cardinals);
        }
        return all;
    }();
    return rules[size];
}

/// Row a: the outer box's T_a as a series of the inner box, by T_(a+1) = 2 x T_a - T_(a-1) with x = slope t + shift.
Matrix OuterInInner(const ChebyshevBox& outer, const ChebyshevBox& inner, int axis) {
    const double slope = inner.halfExtent[axis] / outer.halfExtent[axis];
    const double shift = (inner.centre[axis] - outer.centre[axis]) / outer.halfExtent[axis];
    Matrix rows{};
    rows[0][0] = 1;
    rows[1][0] = shift;
    rows[1][1] = slope;
    // Row a has no entry beyond column a, since the substitution keeps the degree. For an inner
    // box over the outer range [0, 1], slope and shift are 0.5, and row 2 comes out as -0.25, 1,
    // 0.25.
    for (int a = 1; a + 1 < kMaxGridSize; ++a)
        for (int b = 0; b <= a; ++b) { // 2 t T_b = T_(b+1) + T_|b-1|
            rows[a + 1][b] += 2 * shift * rows[a][b] - rows[a - 1][b];
            rows[a + 1][b + 1] += slope * rows[a][b];
            rows[a + 1][std::abs(b - 1)] += slope * rows[a][b];
        }
    return rows;
}

/// The polynomials of each axis at some points.
class BasisTable {
public:
    // The fill value 1 is already T_0, so only the degrees from 1 up are computed. The values of
    // one axis and degree lie side by side, one per point.
    BasisTable(const ChebyshevBox& box, std::span<const KIVMathPoint> points)
        : _count(points.size()), _values(3 * kMaxGridSize * _count, 1.0) {
        for (int axis = 0; axis < 3; ++axis) {
            double* t = At(axis, 1);
            for (std::size_t i = 0; i < _count; ++i) t[i] = (points[i][axis] - box.centre[axis]) / box.halfExtent[axis];
            for (int a = 2; a < kMaxGridSize; ++a)
                for (std::size_t i = 0; i < _count; ++i)
                    At(axis, a)[i] = 2 * t[i] * At(axis, a - 1)[i] - At(axis, a - 2)[i];
        }
    }

    double* At(int axis, int degree) { return _values.data() + (axis * kMaxGridSize + degree) * _count; }

private:
    std::size_t _count;
    std::vector<double> _values;
};

} // namespace

ChebyshevBox::ChebyshevBox(const KIVMathBox& box) : centre(box.GetCenter()), halfExtent(0.5 * box.GetExtent()) {
    // The margin covers the rounding of the centre, so that the points stay within [-1, 1].
    constexpr double kRelativeMargin = 4 * std::numeric_limits<double>::epsilon();
    // The float minimum gives even a flat axis at centre 0 a positive extent, by which coordinates
    // are divided.
    for (int axis = 0; axis < 3; ++axis)
        halfExtent[axis] += kRelativeMargin * std::abs(centre[axis]) + std::numeric_limits<float>::min();
}

std::vector<KIVMathPoint> ChebyshevBox::Nodes(const GridSize& size) const {
    const Row &x = RuleOf(size[0]).nodes, &y = RuleOf(size[1]).nodes, &z = RuleOf(size[2]).nodes;
    std::vector<KIVMathPoint> nodes;
    nodes.reserve(CountNodes(size));
    for (int i = 0; i < size[0]; ++i)
        for (int j = 0; j < size[1]; ++j)
            for (int k = 0; k < size[2]; ++k)
                nodes.push_back(centre + KIVMathVector(halfExtent.x * x[i], halfExtent.y * y[j], halfExtent.z * z[k]));
    return nodes;
}

double ChebyshevBlock::LargestMagnitude() const {
    double largest = 0;
    for (const double value : _values) largest = std::max(largest, std::abs(value));
    return largest;
}

// Grows to the larger size along each axis first, so that no term is lost: 4 x 4 x 4 plus 2 x 6 x
// 3 gives 4 x 6 x 4.
ChebyshevBlock& ChebyshevBlock::operator+=(const ChebyshevBlock& other) {
    GridSize size;
    for (int axis = 0; axis < 3; ++axis) size[axis] = std::max(_size[axis], other._size[axis]);
    if (size != _size) *this = Resized(size);
    for (int a = 0; a < other._size[0]; ++a)
        for (int b = 0; b < other._size[1]; ++b)
            AddScaled(&other._values[other.Offset(a, b)], 1, &_values[Offset(a, b)], other._size[2]);
    return *this;
}

/// Cut short, or padded with zeros.
ChebyshevBlock ChebyshevBlock::Resized(const GridSize& size) const {
    ChebyshevBlock resized(size);
    for (int a = 0; a < std::min(size[0], _size[0]); ++a)
        for (int b = 0; b < std::min(size[1], _size[1]); ++b)
            std::copy_n(&_values[Offset(a, b)], std::min(size[2], _size[2]), &resized._values[resized.Offset(a, b)]);
    return resized;
}

/// result(b, c, i) = sum over a of this(a, b, c) matrix[a][i]: the axis moves to the end, so three calls do all three.
ChebyshevBlock ChebyshevBlock::TransformFirstAxis(const Matrix& matrix) const {
    // Sizes 2 x 3 x 4 become 3 x 4 x 2, then 4 x 2 x 3, then 2 x 3 x 4 again.
    ChebyshevBlock result({_size[1], _size[2], _size[0]});
    const int lines = _size[1] * _size[2];
    for (int line = 0; line < lines; ++line) {
        Row sums{};
        for (int a = 0; a < _size[0]; ++a) {
            const double value = _values[a * lines + line];
            for (int i = 0; i < kMaxGridSize; ++i) sums[i] += value * matrix[a][i];
        }
        std::copy_n(sums.begin(), _size[0], &result._values[line * _size[0]]);
    }
    return result;
}

template <class MatrixOfAxis>
ChebyshevBlock ChebyshevBlock::Transform(MatrixOfAxis matrixOfAxis) const {
    if (IsEmpty()) return {};
    return TransformFirstAxis(matrixOfAxis(0)).TransformFirstAxis(matrixOfAxis(1)).TransformFirstAxis(matrixOfAxis(2));
}

ChebyshevBlock ChebyshevBlock::Moments(const ChebyshevBox& box, std::span<const KIVMathPoint> points,
                                       const double* weights) {
    const std::ptrdiff_t count = std::ssize(points);
    // Holds without any points too. The empty result lets the later steps return at once.
    if (std::all_of(weights, weights + count, [](double weight) { return weight == 0; })) return {};
    BasisTable basis(box, points);
    ChebyshevBlock moments({kMaxGridSize, kMaxGridSize, kMaxGridSize});
    std::vector<double> products(count);
    for (int a = 0; a < kMaxGridSize; ++a)
        for (int b = 0; b < kMaxGridSize; ++b) {
            const double *x = basis.At(0, a), *y = basis.At(1, b);
            for (std::ptrdiff_t i = 0; i < count; ++i) products[i] = weights[i] * x[i] * y[i];
            for (int c = 0; c < kMaxGridSize; ++c)
                moments._values[moments.Offset(a, b) + c] = Dot(products.data(), basis.At(2, c), count);
        }
    return moments;
}

// An outer polynomial is a combination of inner ones of no higher degree, and its moment is the
// same combination of their moments. Hence the transpose, which sums over the inner degrees.
ChebyshevBlock ChebyshevBlock::WidenMoments(const ChebyshevBox& from, const ChebyshevBox& to) const {
    return Transform([&](int axis) { return Transposed(OuterInInner(to, from, axis)); });
}

// A node's weight is the sum of the moments times its cardinal coefficients. Along one axis with
// size 2, a unit weight at 0 has the moments 1 and 0, and each node gets 0.5.
std::vector<double> ChebyshevBlock::NodeWeights(const GridSize& size) const {
    if (IsEmpty()) return std::vector<double>(CountNodes(size));
    return Resized(size).Transform([&](int axis) -> const Matrix& { return RuleOf(size[axis]).weights; })._values;
}

// The values must come in the order of ChebyshevBox::Nodes, CountNodes(size) of them.
ChebyshevBlock ChebyshevBlock::Interpolate(const GridSize& size, std::vector<double> values) {
    const ChebyshevBlock atNodes(size, std::move(values));
    return atNodes.Transform([&](int axis) -> const Matrix& { return RuleOf(size[axis]).cardinals; });
}

ChebyshevBlock ChebyshevBlock::NarrowSeries(const ChebyshevBox& from, const ChebyshevBox& to) const {
    return Transform([&](int axis) { return OuterInInner(from, to, axis); });
}

// Adds to what the array holds, so the caller must have initialised it. The sum over z is gathered
// first, so that x and y are multiplied in once per pair (a, b).
void ChebyshevBlock::AddValues(const ChebyshevBox& box, std::span<const KIVMathPoint> points, double* values) const {
    if (IsEmpty()) return;
    const std::ptrdiff_t count = std::ssize(points);
    BasisTable basis(box, points);
    std::vector<double> alongZ;
    for (int a = 0; a < _size[0]; ++a)
        for (int b = 0; b < _size[1]; ++b) {
            alongZ.assign(count, 0.0);
            for (int c = 0; c < _size[2]; ++c)
                AddScaled(basis.At(2, c), _values[Offset(a, b) + c], alongZ.data(), count);
            const double *x = basis.At(0, a), *y = basis.At(1, b);
            for (std::ptrdiff_t i = 0; i < count; ++i) values[i] += x[i] * y[i] * alongZ[i];
        }
}

} // namespace kiv
