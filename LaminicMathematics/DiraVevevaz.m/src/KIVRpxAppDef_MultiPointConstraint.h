/*
 * Adds optional tangents and curvatures to a multi-point, each kind in its own array that is
 * allocated when its first vector is set.
 */
#pragma once

#include "KIVRpxAppParCurves_MultiPoint.h"

/// One sample of a fit: a multi-point that may have first and second derivatives, numbered like its points. Reading a
/// kind of vector that was never set raises KIVStandard_Error.
class KIVRpxAppDef_MultiPointConstraint : public KIVRpxAppParCurves_MultiPoint {
public:
    using KIVRpxAppParCurves_MultiPoint::KIVRpxAppParCurves_MultiPoint;

    // One vector of either dimension is enough for true, so a caller that sets some entries should
    // set them all before the sample is read.
    bool HasTangent() const { return _tangents3d || _tangents2d; }
    const KIVgp_Vec& Tangent(int i) const { return Entry(_tangents3d, i); }
    const KIVgp_Vec2d& Tangent2d(int i) const { return Entry(_tangents2d, i); }
    void SetTangent(int i, const KIVgp_Vec& vector) { Entry(Allocate(_tangents3d), i) = vector; }
    // The index counts the 3-D entries first: with two 3-D points and one 2-D point, the 2-D
    // tangent is number 3 and sits in slot 1 of its array.
    void SetTangent2d(int i, const KIVgp_Vec2d& vector) { Entry(Allocate(_tangents2d), i) = vector; }

    bool HasCurvature() const { return _curvatures3d || _curvatures2d; }
    const KIVgp_Vec& Curvature(int i) const { return Entry(_curvatures3d, i); }
    const KIVgp_Vec2d& Curvature2d(int i) const { return Entry(_curvatures2d, i); }
    void SetCurvature(int i, const KIVgp_Vec& vector) { Entry(Allocate(_curvatures3d), i) = vector; }
    void SetCurvature2d(int i, const KIVgp_Vec2d& vector) { Entry(Allocate(_curvatures2d), i) = vector; }

private:
    Entries<KIVgp_Vec> _tangents3d;
    Entries<KIVgp_Vec> _curvatures3d;
    Entries<KIVgp_Vec2d> _tangents2d;
    Entries<KIVgp_Vec2d> _curvatures2d;
};

// A named array, since a string literal cannot be a template argument.
inline constexpr char kSampleArrayName[] = "KIVRpxAppDef_HArray1OfMultiPointConstraint";
using KIVRpxAppDef_Array1OfMultiPointConstraint = KIVTCollection_Array1<KIVRpxAppDef_MultiPointConstraint>;
using KIVRpxAppDef_HArray1OfMultiPointConstraint =
    KIVTCollection_HArray1<KIVRpxAppDef_MultiPointConstraint, kSampleArrayName>;
