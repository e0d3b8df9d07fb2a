/*
 * Inverts a 3x3 matrix by elimination and diagonalises a symmetric one by repeated plane
 * rotations. Both work on copies and test for non-finite entries first. The rotations read one
 * term of each mirrored pair and overwrite both, so the eigenvector routine relies on symmetry.
 */
#include "KIVMath3x3Matrix.h"

#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Relative to the largest entry, so scaling a matrix does not change the verdict: with a largest
// entry of 1000, pivots up to 1e-10 count as zero.
constexpr double kMinReciprocalCondition = 1e-13;
constexpr double kNegligible = 1e-18; // beside a diagonal term
constexpr int kMaxSweeps = 32;        // Jacobi's method converges quadratically: five is typical

bool IsFinite(const KIVMath3x3Matrix& m) {
    return m.GetRow(0).IsFinite() && m.GetRow(1).IsFinite() && m.GetRow(2).IsFinite();
}

double LargestMagnitude(const KIVMath3x3Matrix& m) {
    double largest = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) largest = std::max(largest, std::abs(m.GetCoef(row, column)));
    return largest;
}

/// One rotation of Jacobi's method, which clears a[p][q]. False when that term was negligible already.
bool Rotate(KIVMathVector a[3], KIVMathVector axes[3], int p, int q) {
    const double offDiagonal = a[p][q];
    // Cleared before the test, so a negligible term becomes exactly zero and cannot trigger
    // another sweep.
    a[p][q] = a[q][p] = 0;
    if (std::abs(offDiagonal) <= kNegligible * std::max(std::abs(a[p][p]), std::abs(a[q][q]))) return false;

    // Taking the smaller root t keeps the rotation within 45 degrees. For diagonal terms 1 and 3
    // with 1 beside them, the cotangent is 1 and t is 0.414, giving 0.586 and 3.414.
    const double cotangent = (a[q][q] - a[p][p]) / (2 * offDiagonal); // of twice the angle
    const double t = std::copysign(1.0, cotangent) / (std::abs(cotangent) + std::sqrt(cotangent * cotangent + 1));
    const double c = 1 / std::sqrt(t * t + 1), s = t * c;
    a[p][p] -= t * offDiagonal;
    a[q][q] += t * offDiagonal;

    // The indices sum to 3, so this is the remaining one.
    const int r = 3 - p - q;
    const double rp = a[r][p], rq = a[r][q];
    a[r][p] = a[p][r] = c * rp - s * rq;
    a[r][q] = a[q][r] = s * rp + c * rq;
    // std::exchange returns the old axes[p] after storing the new one, so both rows are computed
    // from the values before the rotation.
    axes[q] = s * std::exchange(axes[p], c * axes[p] - s * axes[q]) + c * axes[q];
    return true;
}

} // namespace

// Gauss-Jordan elimination with row pivoting. Cofactors would not do: those of a matrix of rank 1 are rounding noise
// of the same size as its determinant.
bool KIVMath3x3Matrix::Inverse(KIVMath3x3Matrix& inverse) const {
    // Needed first, since std::max passes over a NaN in LargestMagnitude.
    if (!IsFinite(*this)) return false;
    const double minPivot = kMinReciprocalCondition * LargestMagnitude(*this);
    KIVMath3x3Matrix left = *this, right;
    for (int k = 0; k < 3; ++k) {
        int best = k;
        for (int row = k + 1; row < 3; ++row)
            if (std::abs(left._rows[row][k]) > std::abs(left._rows[best][k])) best = row;
        const double pivot = left._rows[best][k];
        if (std::abs(pivot) <= minPivot) return false;

        // Applying the same row operations to both sides turns right into the inverse while left
        // becomes the identity.
        for (KIVMath3x3Matrix* side : {&left, &right}) {
            std::swap(side->_rows[k], side->_rows[best]);
            side->_rows[k] /= pivot;
        }
        // Clears column k above as well as below the pivot, so no back substitution follows.
        for (const int row : {(k + 1) % 3, (k + 2) % 3}) {
            const double factor = left._rows[row][k];
            left._rows[row] -= factor * left._rows[k];
            right._rows[row] -= factor * right._rows[k];
        }
    }
    // Written only on success; a failed call leaves the caller's matrix untouched.
    inverse = right;
    return true;
}

void KIVMath3x3Matrix::EigenVectors(int& count, double* values, KIVMathVector* vectors) const {
    count = IsFinite(*this) ? 3 : 0;
    KIVMath3x3Matrix a = count ? *this : Zero();
    KIVMath3x3Matrix axes;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool rotated = false;
        for (const auto& [p, q] : {std::pair(0, 1), {0, 2}, {1, 2}}) rotated |= Rotate(a._rows, axes._rows, p, q);
        if (!rotated) break;
    }

    std::array<std::pair<double, int>, 3> order;
    // Pairing each value with its row keeps the eigenvectors matched after the ascending sort.
    // Three entries are written even when count is 0.
    for (int k = 0; k < 3; ++k) order[k] = {a._rows[k][k], k};
    std::sort(order.begin(), order.end());
    for (int k = 0; k < 3; ++k) {
        values[k] = order[k].first;
        vectors[k] = axes._rows[order[k].second];
    }
}

void KIVMath3x3Matrix::Dump() const {
    for (const KIVMathVector& row : _rows) KIVZMDOutput::GetOut() << row.x << ' ' << row.y << ' ' << row.z << '\n';
}
