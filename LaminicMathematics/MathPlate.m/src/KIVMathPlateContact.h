#pragma once

#include "KIVMathPlateD1.h"
#include "KIVMathPlateD2.h"
#include "KIVMathPlateD3.h"
#include "KIVMathVector2D.h"

#include <optional>

/// The differential geometry of a surface S displaced by F into contact with a target T at one point.
///
/// The derivatives of F lie along one direction, the normal of S, and are just long enough to make the derivatives of
/// S + F agree with those of T along the normal of T.
class KIVMathPlateContact {
public:
    /// What makes the contact impossible, in the order of the tests.
    enum class Defect { None, TargetNormal, SurfaceNormal, ProjectedNormal, Cosine };

    /// With a direction, a unit vector, the displacement is kept orthogonal to it.
    KIVMathPlateContact(const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T, const KIVMathVector* direction);

    Defect GetDefect() const { return _defect; }
    /// A unit vector, unless it is the defect. All that follows needs a contact with no defect.
    const KIVMathVector& TargetNormal() const { return _targetNormal; }

    /// The derivative of F that closes a gap between derivatives of T and of S.
    KIVMathVector Lift(const KIVMathVector& gap) const { return _targetNormal.Dot(gap) / _cosine * _liftDirection; }

    /// The tangents of S + F, which lie in the tangent plane of T.
    const KIVMathPlateD1& Tangents() const { return _tangents; }

    /// The second derivatives of T in the parameters of S + F, up to tangential terms; nothing when the change of
    /// parameters cannot be found.
    std::optional<KIVMathPlateD2> SecondDerivatives(const KIVMathPlateD2& d2T) const;
    /// The same for the third derivatives.
    std::optional<KIVMathPlateD3> ThirdDerivatives(const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T,
                                                   const KIVMathPlateD3& d3T) const;

private:
    Defect FindNormals(const KIVMathPlateD1& d1S, const KIVMathVector* direction);
    /// The coordinates of a tangent vector in the frame of T.
    std::optional<KIVMathVector2D> TargetCoordinates(const KIVMathVector& tangent) const;

    KIVMathPlateD1 _d1T;
    KIVMathPlateD1 _tangents;
    KIVMathVector _targetNormal;
    KIVMathVector _liftDirection;
    double _cosine = 0;
    Defect _defect;
};

namespace kiv {

/// Below this, the continuity conversions take a length or an area for zero.
constexpr double kPlateTiny = 1e-10;

} // namespace kiv
