/*
 * Fits a plane to points from the eigenvectors of their covariance about the centroid.
 * PlaneOfInertia drives it: it computes the centroid, has InertiaOfPoints build and diagonalise
 * the covariance, and takes the axes of the two largest eigenvalues as plane directions. A
 * preferred direction may then replace one of those axes when the two spreads are nearly equal.
 * The mode is handed down and selects compensated sums and, higher up, the swallowing of errors.
 */
#include "Inertia.h"

#include "KIVCompensatedSum.h"
#include "KIVError.h"
#include "KIVTolerance.h"
#include "KIVZMDOutput.h"

#include <algorithm>

namespace {

constexpr int kCompensatedMode = 3;
constexpr int kGuardedMode = 4;
constexpr double kEqualSpread = 0.01; // relative gap between the two largest eigenvalues

/// The sum of a vector or matrix term over the points, by Kahan's method when the mode asks for it.
template <class Value, class Term>
Value SumOver(std::span<const KIVMathPoint> points, Value zero, int mode, Term term) {
    if (mode >= kCompensatedMode) return kiv::CompensatedSum(points, zero, term);
    Value sum = zero;
    for (const KIVMathPoint& point : points) sum += term(point);
    return sum;
}

std::span<const KIVMathPoint> Leading(std::span<const KIVMathPoint> points, int n) {
    // Clamps n to the set: for 5 points, 8 gives all 5 and -1 gives none.
    return points.first(std::min<std::size_t>(std::max(n, 0), points.size()));
}

// The initial values are what FindAxes returns after a swallowed error: zero eigenvalues, which a
// positive tolerance turns into the line case, where dir2 is replaced.
struct Axes {
    KIVMath3x3Matrix inertia;
    KIVMathVector dir1{1, 0, 0};
    KIVMathVector dir2{1, 0, 0};
    double lambdaA = 0;
    double lambdaB = 0;
    double lambdaC = 0;
};

Axes FindAxes(std::span<const KIVMathPoint> points, const KIVMathPoint& centre, int mode) {
    Axes axes;
    try {
        axes.inertia = InertiaOfPoints(points, static_cast<int>(points.size()), centre, axes.dir1, axes.dir2,
                                       axes.lambdaA, axes.lambdaB, axes.lambdaC, mode);
    } catch (const KIVError&) {
        if (mode < kGuardedMode) throw;
        KIVZMDOutput::GetOut() << " Exception in PlaneOfInertia" << '\n';
    }
    return axes;
}

/// Between two nearly equal eigenvalues, makes the direction an axis if it is an eigenvector of one of them.
void Prefer(const KIVMathVector& direction, Axes& axes) {
    const double epsilon = KIVGetDefaultTolerance().GetEpsilon();
    // A zero direction, which means no preference, ends here; so does a NaN.
    if (!(direction.Norm() > epsilon)) return;
    // For lambdaA = 100 the gap must be below 1, so 99.5 passes and 98 does not.
    if (!(std::abs(axes.lambdaB - axes.lambdaA) < std::max(kEqualSpread * std::abs(axes.lambdaA), epsilon))) return;
    KIVZMDOutput::GetOut() << " je suis impacter " << '\n';

    const auto isEigenvector = [&](double lambda) {
        // The rounding of the product grows with the size of the data.
        return (axes.inertia * direction - lambda * direction).Norm() <
               epsilon * std::max(1.0, lambda * direction.Norm());
    };
    // Taken before either axis changes. Building the other axis from it keeps the plane's normal
    // on the same side: with normal z and y as dir1, dir2 becomes -x, and y cross -x is z again.
    const KIVMathVector normal = axes.dir1.Cross(axes.dir2);
    if (isEigenvector(axes.lambdaA)) {
        axes.dir1 = kiv::UnitOrX(direction);
        axes.dir2 = kiv::UnitOrX(normal.Cross(axes.dir1));
    } else if (isEigenvector(axes.lambdaB)) {
        axes.dir2 = kiv::UnitOrX(direction);
        axes.dir1 = kiv::UnitOrX(axes.dir2.Cross(normal));
    }
}

} // namespace

KIVMathPoint kiv::Centroid(std::span<const KIVMathPoint> points, int mode) {
    const KIVMathVector sum =
        SumOver(points, KIVMathVector(), mode, [](const KIVMathPoint& p) { return p.AsVector(); });
    return KIVMathPoint(sum / static_cast<double>(points.size()));
}

KIVMath3x3Matrix InertiaOfPoints(std::span<const KIVMathPoint> points, int n, const KIVMathPoint& centre,
                                 KIVMathVector& dir1, KIVMathVector& dir2, double& lambdaA, double& lambdaB,
                                 double& lambdaC, int mode) {
    const std::span<const KIVMathPoint> used = Leading(points, n);
    const auto square = [&](const KIVMathPoint& p) { return KIVMath3x3Matrix::Outer(p - centre, p - centre); };
    const KIVMath3x3Matrix inertia =
        SumOver(used, KIVMath3x3Matrix::Zero(), mode, square) * (1 / static_cast<double>(used.size()));

    int count = 0;
    double values[3];
    KIVMathVector vectors[3];
    inertia.EigenVectors(count, values, vectors);
    if (count != 3) {
        KIVZMDOutput::GetOut() << " Number of eigen values is " << count << '\n';
        inertia.Dump();
        KIVZMDOutput::GetOut() << "Set of " << points.size() << " points\n";
        KIV_THROW(KIVMathInputError(KIVMathInputError::kInvalidInput));
    }
    // The eigenvalues come in ascending order, so they are read backwards. The outputs are set
    // only after the check, which is why a throw leaves them untouched.
    lambdaA = values[2];
    lambdaB = values[1];
    lambdaC = values[0];
    dir1 = vectors[2];
    dir2 = vectors[1];
    return inertia;
}

bool PlaneOfInertia(std::span<const KIVMathPoint> points, KIVMathPlane& plane, bool& isLine, double tolerance, int n,
                    const KIVMathVector* preferredDirection, int mode) {
    isLine = false;
    if (points.empty()) return false;
    const std::span<const KIVMathPoint> used = n > 2 ? Leading(points, n) : points;
    plane.SetOrigin(kiv::Centroid(used, mode));

    Axes axes = FindAxes(used, plane.GetOrigin(), mode);
    // When all points are used, this product is the sum of their squared offsets along the second
    // axis: four points at 0.001 from the line give 4 * 1e-6. A line has no meaningful second
    // eigenvector, so any orthogonal direction serves.
    isLine = static_cast<double>(points.size()) * axes.lambdaB < tolerance;
    if (isLine)
        axes.dir2 = axes.dir1.AnyOrthogonal();
    else if (preferredDirection)
        Prefer(*preferredDirection, axes);
    return plane.SetDirections(axes.dir1, axes.dir2);
}
