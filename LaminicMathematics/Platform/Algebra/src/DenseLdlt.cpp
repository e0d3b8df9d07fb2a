/*
 * Factorises the lower triangle of a symmetric matrix in place as L D L^T and solves with the
 * factors. FactorPanel goes block by block: FactorByColumns handles the diagonal block, then
 * EliminateBlock completes the columns beneath and updates those to the right. D ends up on the
 * diagonal and L below it, its unit diagonal implied. A solve needs ForwardSubstitute first, then
 * BackSubstitute, which also divides by D.
 */
#include "DenseLdlt.h"

#include "EigenHeaders.h"
#include "VectorKernels.h"

namespace kiv {
namespace {

using Index = std::ptrdiff_t;

constexpr Index kNarrowPanel = 16; // up to this width, matrix products do not pay
constexpr Index kWidestBlock = 128;

auto View(DenseBlock block) {
    return Eigen::Map<Eigen::MatrixXd, 0, Eigen::OuterStride<>>(block.data, block.rows, block.columns,
                                                                Eigen::OuterStride<>(block.stride));
}

DenseBlock BlockOf(Eigen::MatrixXd& matrix) {
    return {matrix.data(), matrix.rows(), matrix.cols()};
}

Index FactorByColumns(DenseBlock panel, PivotRule rule) {
    for (Index j = 0; j < panel.columns; ++j) {
        double* column = panel.Column(j);
        const double pivot = column[j];
        // A NaN compares false with any limit, so it needs the separate finite test. The returned
        // j is the number of columns completed.
        if (!std::isfinite(pivot) || (rule.allowNegative ? std::abs(pivot) : pivot) <= rule.limit) return j;
        for (Index k = j + 1; k < panel.columns; ++k) {
            // The column still holds L D here and is divided only afterwards. For pivot 4, entry 2
            // and next diagonal 5, the update gives 5 - 2 * 2 / 4 = 4, and the entry then becomes
            // 0.5.
            AddScaled(column + k, -column[k] / pivot, &panel(k, k), panel.rows - k);
        }
        for (Index i = j + 1; i < panel.rows; ++i) column[i] /= pivot;
    }
    return panel.columns;
}

/// With the leading `width` x `width` block factorised, completes its columns and updates the other ones.
void EliminateBlock(DenseBlock panel, Index width, DenseBlock scratch) {
    const Index height = panel.rows - width;
    const Index remaining = panel.columns - width;
    if (height == 0) return;

    const auto diagonal = View(panel.Part(0, 0, width, width));
    const DenseBlock below = panel.Part(width, 0, height, width);
    // Solving against L^T alone leaves L D in the rows below, not yet L.
    diagonal.transpose().triangularView<Eigen::UnitUpper>().solveInPlace<Eigen::OnTheRight>(View(below));

    const DenseBlock scaled = scratch.Part(0, 0, remaining, width); // L D
    for (Index j = 0; j < width; ++j) {
        // Must be copied before the division by D overwrites it, since the updates need both L and
        // L D.
        std::copy_n(below.Column(j), remaining, scaled.Column(j));
        View(below).col(j) /= panel(j, j);
    }
    if (remaining == 0) return;

    SubtractLowerProduct(below.Part(0, 0, remaining, width), scaled, panel.Part(width, width, remaining, remaining));
    // Rows beyond the panel's columns form a full rectangle, not a triangle, so they are updated
    // separately.
    if (height > remaining) {
        View(panel.Part(panel.columns, width, height - remaining, remaining)).noalias() -=
            View(below.Part(remaining, 0, height - remaining, width)) * View(scaled).transpose();
    }
}

} // namespace

void UnpackLower(const double* packed, DenseBlock matrix) {
    constexpr Index kStrip = 32; // rows read together, so that both sides stay in cache
    for (Index first = 0; first < matrix.rows; first += kStrip) {
        const Index end = std::min(first + kStrip, matrix.rows);
        for (Index j = 0; j < end; ++j) {
            // Entries above the diagonal are never written.
            for (Index i = std::max(first, j); i < end; ++i) matrix(i, j) = packed[i * (i + 1) / 2 + j];
        }
    }
}

Index FactorPanel(DenseBlock panel, PivotRule rule, const std::function<bool(double)>& shouldStop) {
    const Index n = panel.columns;
    if (n <= kNarrowPanel || panel.rows <= 4 * kNarrowPanel) return FactorByColumns(panel, rule);

    // A multiple of 16 from 16 to 128: n = 1000 gives 125 / 16 = 7, so 112, while n = 100 gives 0,
    // raised to 16.
    const Index blockWidth = std::clamp(n / 8 / kNarrowPanel * kNarrowPanel, kNarrowPanel, kWidestBlock);
    Eigen::MatrixXd scratch(n, blockWidth);
    for (Index first = 0; first < n; first += blockWidth) {
        const double left = static_cast<double>(n - first) / static_cast<double>(n);
        // The work left shrinks as the cube of the columns left, so half the columns count as
        // 0.875 done. A stop returns less than n, just as a failed pivot does.
        if (shouldStop && shouldStop(1.0 - left * left * left)) return first;

        const Index width = std::min(blockWidth, n - first);
        const Index done = FactorByColumns(panel.Part(first, first, width, width), rule);
        if (done < width) return first + done;
        EliminateBlock(panel.Part(first, first, panel.rows - first, n - first), width, BlockOf(scratch));
    }
    return n;
}

void SubtractSchurComplement(DenseBlock panel, DenseBlock rest) {
    if (rest.rows == 0) return;
    const DenseBlock below = panel.Part(panel.columns, 0, rest.rows, panel.columns);
    Eigen::MatrixXd scaled(below.rows, below.columns);
    // The panel stores L, so D is multiplied back in to form L D L^T.
    for (Index j = 0; j < below.columns; ++j) scaled.col(j) = View(below).col(j) * panel(j, j);
    SubtractLowerProduct(below, BlockOf(scaled), rest);
}

void ForwardSubstitute(DenseBlock panel, double* x) {
    for (Index j = 0; j < panel.columns; ++j) AddScaled(panel.Column(j) + j + 1, -x[j], x + j + 1, panel.rows - j - 1);
}

void BackSubstitute(DenseBlock panel, double* x) {
    for (Index j = panel.columns - 1; j >= 0; --j) {
        // Runs from the last column because each x[j] needs the final values after it.
        x[j] = x[j] / panel(j, j) - Dot(panel.Column(j) + j + 1, x + j + 1, panel.rows - j - 1);
    }
}

void SubtractLowerProduct(DenseBlock left, DenseBlock right, DenseBlock symmetric) {
    // Touches the lower triangle only, so left * right^T has to be symmetric for the result to
    // stand for the whole matrix.
    View(symmetric).triangularView<Eigen::Lower>() -= View(left) * View(right).transpose();
}

void MultiplySymmetric(DenseBlock symmetric, DenseBlock x, DenseBlock product) {
    // With noalias the product is written directly, so it must not overlap either operand.
    View(product).noalias() = View(symmetric).selfadjointView<Eigen::Lower>() * View(x);
}

} // namespace kiv
