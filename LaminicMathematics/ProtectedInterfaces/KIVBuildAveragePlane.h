#pragma once

#include "KIVMathPlane.h"
#include "KIVMathSetOfPoints.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVTolerance.h"

/// Estimates the mean plane of a point set: from the points alone, from tangents that should lie in the plane, or from
/// surface normals that should be close to its normal.
///
/// Call the setters, one of the three estimates, check IsDone, then read the results; another estimate may follow. The
/// sets stay the caller's and are not kept. An estimate fails when a set is null, empty or not finite; Compute's method
/// 1, and FromNormals when it falls back on it, also throw KIVMathInputError for points that are not finite when the
/// mode is below 4. Collinear or coincident points are no failure. One object serves one thread at a time.
class KIV_EXPORT KIVBuildAveragePlane {
public:
    virtual ~KIVBuildAveragePlane() = default;

    /// Method 1 takes the points for a line, and gives any plane through it, when their squared distances along the
    /// second axis sum to less than this. The default is 1e-12 times the model's scale.
    virtual void SetTolerance(double tolerance) = 0;

    /// The plane through the centroid that the tangents leave least, searched from the initial normal. The search is
    /// coarse: coplanar tangents may leave it 8 degrees off when they are well spread, and 30 when they are few and
    /// close. With fewer than three distinct tangents the initial normal is kept. From mode 2, tangents within `angle`
    /// degrees of each other are merged; below it, those within 0.1 degree of an earlier one are dropped. The
    /// configuration may be null.
    virtual void FromTangents(KIVMathSetOfVectors* tangents, KIVMathSetOfPoints* points,
                              const KIVMathVector& initialNormal, double angle,
                              KIVSoftwareConfiguration* configuration) = 0;

    /// The plane through the centroid whose normal makes the largest angle to the given unit normals small. Two normals
    /// count as one when the sine between them is within the tolerance. Zero normals are ignored, and the estimate
    /// fails when there is no other. The configuration may be null.
    virtual void FromNormals(KIVMathSetOfVectors* normals, KIVMathSetOfPoints* points, double tolerance,
                             KIVSoftwareConfiguration* configuration) = 0;

    /// Method 1: the least-squares plane of the first n points, or of all when n <= 2. Any other method: the plane
    /// through the centroid with the normal of the polygon of the first n points, seen counter-clockwise; x when the
    /// polygon has no area, and a failure when n < 1. An n beyond the size of the set means all of it.
    virtual void Compute(KIVMathSetOfPoints* points, int n, short method) = 0;

    virtual bool IsFailed() const = 0;
    /// Its first direction is the one along which the points spread most.
    virtual const KIVMathPlane& GetPlane() const = 0;
    /// Always false.
    virtual bool IsWarning() const = 0;
    /// Always the default line.
    virtual const KIVMathLine& GetLine() const = 0;
    /// Also true before the first estimate.
    virtual bool IsDone() const = 0;
    /// The centroid of all the points.
    virtual const KIVMathPoint& GetCenter() const = 0;
    /// The extent of all the points in the plane's own frame; 1e200 and -1e200 before an estimate has measured it.
    virtual void GetBounds(double& umin, double& vmin, double& umax, double& vmax) const = 0;
    /// How far any points reach on the side of the normal and on the other side; 0 for a side without points.
    virtual void GetMaxDistances(KIVMathSetOfPoints* points, double& above, double& below) const = 0;
    /// After FromNormals, the largest angle between the plane's normal and the distinct normals, in degrees; else 0.
    virtual double GetMaxAngle() const = 0;

    /// Settles the axes when the points spread equally in all directions of the plane, as on a circle.
    virtual void SetPreferredDirection(const KIVMathVector& direction) = 0;
};

/// A new estimator, which the caller deletes. Throws KIVMathInputError for a tolerance in its error state.
///
/// Higher modes do more: from 1 FromNormals refines its normal by minimisation, from 2 close tangents are merged, from
/// 3 sums are compensated, and from 4 nothing is thrown.
KIV_EXPORT KIVBuildAveragePlane* CreateBuildAveragePlane(const KIVTolerance& tolerance, int mode);
