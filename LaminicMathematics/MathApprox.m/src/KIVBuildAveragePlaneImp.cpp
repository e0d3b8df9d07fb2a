/*
 * Estimates an average plane for a set of points, by an inertia fit or from the normal of a
 * polygon, and bounds the points in the plane's own coordinates. A run begins with Start, which
 * resets the results and computes the center, then sets the plane, and ends in ProjectAndBound,
 * which may first turn the frame onto the principal axes of the projected points. The result
 * counts as failed unless each stage succeeds.
 */
#include "KIVBuildAveragePlaneImp.h"

#include "Inertia.h"
#include "KIVError.h"
#include "KIVMathDebug.h"
#include "KIVZMDOutput.h"

#include <algorithm>

namespace {

constexpr short kInertiaMethod = 1;
constexpr double kUnscaledTolerance = 1e-12;
constexpr double kUnscaledRefinementTolerance = 1e-4;
constexpr double kMaxAxisSine = 1e-6; // between an axis and the plane that it lies in

template <class Set>
bool HasItems(const Set* set, int line) {
    if (set && !set->empty()) return true;
    KIVZMDOutput::GetOut() << " Ptr NULL : " << __FILE__ << "  " << line << '\n';
    return false;
}

/// Twice the area vector of the closed polygon.
KIVMathVector PolygonNormal(std::span<const KIVMathPoint> polygon, const KIVMathPoint& center) {
    // Starting from the last point includes the closing edge. A counter-clockwise unit square
    // around its center gives four terms of 0.5, so (0, 0, 2). One point, two points or a straight
    // row give zero.
    KIVMathVector normal, previous = polygon.back() - center;
    for (const KIVMathPoint& point : polygon) {
        normal += previous.Cross(point - center);
        previous = point - center;
    }
    return normal;
}

} // namespace

KIVBuildAveragePlane* CreateBuildAveragePlane(const KIVTolerance& tolerance, int mode) {
    return new KIVBuildAveragePlaneImp(tolerance, mode);
}

KIVBuildAveragePlaneImp::KIVBuildAveragePlaneImp(const KIVTolerance& tolerance, int mode)
    : _tolerance(tolerance), _mode(mode), _verbose(KIVMathDebug::GetSwitch("LNQ_Algos_Verbose")),
      _workingTolerance(tolerance.GetScale() * kUnscaledTolerance) {
    KIVToleranceError(tolerance);
    if (_verbose) KIVZMDOutput::GetOut() << " unscaled tol: " << kUnscaledTolerance << '\n';
}

void KIVBuildAveragePlaneImp::Compute(KIVMathSetOfPoints* points, int n, short method) {
    if (!Start(points)) return;
    const int size = static_cast<int>(points->size());
    if (method == kInertiaMethod) {
        const bool fitted = FitInertiaPlane(*points, n);
        // When n is the size of the set, projecting the points leaves the centroid and the first
        // two axes of the fit as they are, so no refinement is needed. The bounds are computed
        // even if the fit failed.
        _failed = !ProjectAndBound(*points, n != size) || !fitted;
    } else if (n >= 1) {
        FinishWithNormal(*points, PolygonNormal(Points(*points).first(std::min(n, size)), _center));
    }
}

/// Forgets the previous estimate. The new one counts as failed until it is finished, so also when it throws.
bool KIVBuildAveragePlaneImp::Start(const KIVMathSetOfPoints* points) {
    _failed = true;
    _maxAngle = 0;
    // ProjectAndBound only widens the bounds, so an old box would otherwise carry over.
    _bounds = {};
    if (!HasItems(points, __LINE__)) return false;
    ComputeCenter(*points);
    return true;
}

bool KIVBuildAveragePlaneImp::Start(const KIVMathSetOfPoints* points, const KIVMathSetOfVectors* vectors) {
    return Start(points) && HasItems(vectors, __LINE__) &&
           std::all_of(vectors->begin(), vectors->end(), [](const KIVMathVector& v) { return v.IsFinite(); });
}

void KIVBuildAveragePlaneImp::ComputeCenter(Points points) {
    _center = kiv::Centroid(points, _mode);
}

bool KIVBuildAveragePlaneImp::FitInertiaPlane(Points points, int n) {
    const KIVMathVector preferred = _preferredDirection.value_or(KIVMathVector());
    bool isLine = false;
    // Points on a line are accepted too, with an arbitrary plane through it.
    return PlaneOfInertia(points, _plane, isLine, _workingTolerance, n, &preferred, _mode) || isLine;
}

void KIVBuildAveragePlaneImp::FinishWithNormal(Points points, const KIVMathVector& normal) {
    // A zero normal becomes x. A plane given only by its normal has no axes tied to the points,
    // hence the refinement.
    _plane = KIVMathPlane(_center, kiv::UnitOrX(normal));
    _failed = !ProjectAndBound(points, true) || !normal.IsFinite();
}

bool KIVBuildAveragePlaneImp::ProjectAndBound(Points points, bool refine) {
    if (_verbose) KIVZMDOutput::GetOut() << " Unscaled tol : " << kUnscaledRefinementTolerance << '\n';
    // Must come before the loop, because it moves the origin and axes in which the bounds are
    // measured.
    const bool refined = !refine || RefineAxes(points);
    for (const KIVMathPoint& point : points) {
        const KIVMathPoint2D uv = _plane.GetParameters(point);
        _bounds.low = {std::min(_bounds.low.x, uv.x), std::min(_bounds.low.y, uv.y)};
        _bounds.high = {std::max(_bounds.high.x, uv.x), std::max(_bounds.high.y, uv.y)};
    }
    return refined && _center.IsFinite();
}

/// Moves the plane's frame, within the plane, onto the principal axes of the projected points. The normal stays.
bool KIVBuildAveragePlaneImp::RefineAxes(Points points) {
    KIVMathSetOfPoints projected(points.begin(), points.end());
    for (KIVMathPoint& point : projected) point = _plane.Project(point);
    const KIVMathVector normal = _plane.GetNormal();
    KIVMathVector preferred = _preferredDirection.value_or(KIVMathVector());
    // Only the part within the plane counts: with normal z, (1, 0, 5) becomes (1, 0, 0).
    preferred -= preferred.Dot(normal) * normal;

    KIVMathPlane fitted;
    bool isLine = false;
    try {
        const double tolerance = _tolerance.GetScale() * kUnscaledRefinementTolerance;
        if (!PlaneOfInertia(projected, fitted, isLine, tolerance, 0, &preferred, 0) && !isLine) return false;
    } catch (const KIVError&) {
        KIVZMDOutput::GetOut() << " Exception in PlaneOfInertia" << '\n';
        return false;
    }

    _plane.SetOrigin(fitted.GetOrigin());
    const KIVMathVector& first = fitted.GetFirstDirection();
    // If the projected points coincide, any direction is an eigenvector, even the normal; the old
    // axes then stay.
    if (std::abs(first.Dot(normal)) < kMaxAxisSine) {
        const KIVMathVector second = normal.Cross(first);
        // Crossing back strips the first axis of its remainder along the normal. With normal z and
        // first x, second is y, and y cross z gives x again.
        _plane.SetDirections(second.Cross(normal), second);
    }
    return true;
}

void KIVBuildAveragePlaneImp::GetBounds(double& umin, double& vmin, double& umax, double& vmax) const {
    umin = _bounds.low.x;
    vmin = _bounds.low.y;
    umax = _bounds.high.x;
    vmax = _bounds.high.y;
}

void KIVBuildAveragePlaneImp::GetMaxDistances(KIVMathSetOfPoints* points, double& above, double& below) const {
    above = below = 0;
    if (!points) return;
    const KIVMathVector normal = _plane.GetNormal();
    for (const KIVMathPoint& point : *points) {
        // Signed height over the plane: heights of 3, 0.5 and -2 give 3 above and 2 below. A side
        // without points stays 0.
        const double height = (point - _plane.GetOrigin()).Dot(normal);
        above = std::max(above, height);
        below = std::max(below, -height);
    }
}
