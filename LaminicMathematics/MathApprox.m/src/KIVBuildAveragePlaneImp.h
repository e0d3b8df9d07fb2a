/*
 * Holds the state of an average plane fit, which the three entry points Compute, FromTangents and
 * FromNormals share with the getters. FromTangents and FromNormals begin with Start, settle on a
 * normal and hand it to FinishWithNormal together with the points. The getters read the members as
 * they stand, so call them after a fit.
 */
#pragma once

#include "KIVBuildAveragePlane.h"

#include <optional>
#include <span>

class KIVBuildAveragePlaneImp final : public KIVBuildAveragePlane {
public:
    KIVBuildAveragePlaneImp(const KIVTolerance& tolerance, int mode);

    /* Replaces the working tolerance alone; _tolerance keeps its value. */
    void SetTolerance(double tolerance) override { _workingTolerance = tolerance; }
    void SetPreferredDirection(const KIVMathVector& direction) override { _preferredDirection = direction; }

    void Compute(KIVMathSetOfPoints* points, int n, short method) override;
    void FromTangents(KIVMathSetOfVectors* tangents, KIVMathSetOfPoints* points, const KIVMathVector& initialNormal,
                      double angle, KIVSoftwareConfiguration* configuration) override;
    void FromNormals(KIVMathSetOfVectors* normals, KIVMathSetOfPoints* points, double tolerance,
                     KIVSoftwareConfiguration* configuration) override;

    /* The plain opposite of IsFailed, so exactly one of the two holds. */
    bool IsDone() const override { return !_failed; }
    bool IsWarning() const override { return false; }
    bool IsFailed() const override { return _failed; }
    const KIVMathPlane& GetPlane() const override { return _plane; }
    const KIVMathLine& GetLine() const override { return _line; }
    const KIVMathPoint& GetCenter() const override { return _center; }
    void GetBounds(double& umin, double& vmin, double& umax, double& vmax) const override;
    void GetMaxDistances(KIVMathSetOfPoints* points, double& above, double& below) const override;
    double GetMaxAngle() const override { return _maxAngle; }

private:
    using Points = std::span<const KIVMathPoint>;

    /* Starts inverted, so that taking the minimum and maximum with a first point (3, 4) gives low
       = high = (3, 4). While low exceeds high, no point has been taken in. */
    struct Bounds {
        KIVMathPoint2D low{1e200, 1e200};
        KIVMathPoint2D high{-1e200, -1e200};
    };

    bool Start(const KIVMathSetOfPoints* points);
    bool Start(const KIVMathSetOfPoints* points, const KIVMathSetOfVectors* vectors);
    void ComputeCenter(Points points);
    bool FitInertiaPlane(Points points, int n);
    void FinishWithNormal(Points points, const KIVMathVector& normal);
    bool ProjectAndBound(Points points, bool refine);
    bool RefineAxes(Points points);

    KIVMathSetOfVectors GroupTangents(const KIVMathSetOfVectors& tangents, double angle) const;
    KIVMathSetOfVectors CandidateDirections(const KIVMathSetOfVectors& normals, double tolerance) const;
    void TryCandidates(const KIVMathSetOfVectors& candidates, const KIVMathSetOfVectors& normals, KIVMathVector& mean);
    void TryMinimisation(const KIVMathSetOfVectors& normals, KIVMathVector& mean);

    KIVTolerance _tolerance;
    int _mode;
    int _verbose;
    double _workingTolerance;
    std::optional<KIVMathVector> _preferredDirection;
    KIVMathPlane _plane;
    KIVMathLine _line;
    KIVMathPoint _center;
    Bounds _bounds;
    /* In degrees. FromNormals sets it for its first mean, and the later trials must get below it
       to replace the direction. */
    double _maxAngle = 0;
    bool _failed = false;
};
