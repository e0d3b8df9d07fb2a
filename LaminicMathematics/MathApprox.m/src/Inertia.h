#pragma once

#include "KIVMath3x3Matrix.h"
#include "KIVMathPlane.h"

#include <span>

// The principal axes of a point set. From mode 3 the sums are compensated.

namespace kiv {

/// The unit vector of the same direction; x for the zero vector.
inline KIVMathVector UnitOrX(const KIVMathVector& v) {
    return v.SquareNorm() == 0 ? KIVMathVector(1, 0, 0) : v.Normalized();
}

/// The mean of at least one point.
KIVMathPoint Centroid(std::span<const KIVMathPoint> points, int mode);

} // namespace kiv

/// Returns the covariance of the first n points about the centre. Its eigenvalues are lambdaA >= lambdaB >= lambdaC;
/// dir1 and dir2 belong to the first two. Throws KIVMathInputError, with the outputs untouched, when it is not finite.
KIVMath3x3Matrix InertiaOfPoints(std::span<const KIVMathPoint> points, int n, const KIVMathPoint& centre,
                                 KIVMathVector& dir1, KIVMathVector& dir2, double& lambdaA, double& lambdaB,
                                 double& lambdaC, int mode);

/// The least-squares plane of the first n points, or of all when n <= 2, with its first direction along their largest
/// spread. When they spread equally, the preferred direction, which may be null, becomes an axis if it can.
///
/// `isLine` tells that the size of the whole set times the second eigenvalue is below the tolerance; the plane is then
/// any one through the first axis. From mode 4 an error of InertiaOfPoints is only traced, and that axis is x.
/// Returns false when there is no point or the axes span no plane.
bool PlaneOfInertia(std::span<const KIVMathPoint> points, KIVMathPlane& plane, bool& isLine, double tolerance, int n,
                    const KIVMathVector* preferredDirection, int mode);
