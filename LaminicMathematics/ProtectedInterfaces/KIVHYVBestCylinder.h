#pragma once

#include "KIVMathLine.h"
#include "KIVMathSetOfPoints.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVTolerance.h"

/// Fits a cylinder to a point cloud, starting from a guess. It minimises the mean of (r^2 - d^2)^(2 p), where d is the
/// distance of a point to the axis and p the exponent.
///
/// Call SetNbPoints, SetExponent if 1 does not suit, Run, then the getters, which give the guess until then. One object
/// serves one thread at a time.
class KIV_EXPORT KIVHYVBestCylinder {
public:
    virtual ~KIVHYVBestCylinder() = default;

    /// Oriented like the guess.
    virtual KIVMathLine GetAxis() const = 0;
    /// The point of the axis that is nearest to the guessed one.
    virtual KIVMathPoint GetOrigin() const = 0;
    /// May be negative: the fit sees only its square.
    virtual double GetRadius() const = 0;

    /// Replaces the guess by the fit, so a second Run starts from the first result. When the search does not converge,
    /// as with input that is not finite, or with an axis point so far from the origin, beside the radius, that the
    /// search cannot resolve the steps that the radius needs, it says so on the trace stream and keeps the best
    /// cylinder that it found.
    /// Throws KIVMathInputError for a tolerance in its error state.
    virtual void Run() = 0;

    /// The extent of all the finite points: angles in [0, 2 pi), counter-clockwise about the axis from the reference
    /// vector, and signed distances along the axis from the origin. An empty cloud gives minima above the maxima.
    virtual void GetExtent(double& minAngle, double& maxAngle, double& minParam, double& maxParam) const = 0;

    /// Run fits the first `count` points, or all if there are fewer. The default is 0, with which it keeps the guess.
    virtual void SetNbPoints(int count) = 0;
    /// 1, the default, is a least-squares fit by BFGS. Higher ones weigh far points more and use Newton's method.
    virtual void SetExponent(int exponent) = 0;
};

/// A new estimator, which the caller deletes; null for a null point set, and, after a report, for a direction that is
/// zero or not finite or a radius that is not finite. The points stay the caller's and must outlive it; it holds a
/// reference on the configuration, which may be null. The reference is orthogonal to the direction. The scale of the
/// tolerance should be within a few powers of ten of the radius.
KIV_EXPORT KIVHYVBestCylinder* CreateBuildBestCylinder(KIVMathSetOfPoints* points, const KIVMathPoint& axisPoint,
                                                       const KIVMathVector& direction, double radius,
                                                       const KIVMathVector& reference, const KIVTolerance& tolerance,
                                                       KIVSoftwareConfiguration* configuration);
