#pragma once

#include "KIVIMathMarshLXYZCArray.h"
#include "KIVMathTransformation.h"
#include "KIVZMDOutput.h"

/// What is known at one point P about a scalar field f, the x component of a Marsh displacement: its value V, or that
/// it grows at unit rate along a direction N, or that it is level across N. Slopes are differences over pairs of points
/// at a distance R on either side of P.
///
/// A plain value. The optional transformation T, an inverse anisotropy, maps every generated point; it stays the
/// caller's and must outlive the constraint and its copies.
class KIV_EXPORT KIVMathStructuralConstraint {
public:
    enum ConstraintType : int {
        SimpleContact,    ///< f(P -+ R N) = V -+ R; with R = 0, f(P) = V
        Tangent,          ///< F(P + R D) = F(P - R D) for two directions D across N
        Gradient,         ///< Tangent and PartialDerivative
        StucturalContact, ///< SimpleContact and Tangent
        PinTangent,       ///< f(P) = V and Tangent
        PartialDerivative ///< f(P + R N) - f(P - R N) = 2 R
    };

    KIVMathStructuralConstraint() = default;
    /// f(point) = value.
    KIVMathStructuralConstraint(const KIVMathPoint& point, double value) : _point(point), _value(value) {}
    /// The normal is not normalised. A zero one turns the constraint into a SimpleContact of radius 0.
    KIVMathStructuralConstraint(const KIVMathPoint& point, const KIVMathVector& normal, double radius,
                                ConstraintType type, double value, KIVMathTransformation* inverseAnisotropy);

    const KIVMathPoint& GetPoint() const { return _point; }
    const double& GetRadius() const { return _radius; }
    const double& GetValue() const { return _value; }
    /// Both return 0.
    int SetRadius(double radius);
    int SetValue(double value);
    /// Returns 1, and changes nothing, when a transformation is set already.
    int SetInvAnisotropy(KIVMathTransformation* inverseAnisotropy);

    /// T P, or P without T. Returns 0.
    int GetTransformedPoint(KIVMathPoint& point) const;

    /// Makes the arrays that the type calls for, and leaves the other null; the caller loads and releases them.
    /// Returns 0, 29 for a negative radius or a zero one outside SimpleContact, or 666 when memory runs out. Points
    /// and values that are not finite pass into the arrays, and the solve refuses them.
    int GenerateConstraint(KIVIMathMarshPPCArray*& pinpoints, KIVIMathMarshLXYZCArray*& linear) const;

    /// Writes P, R, N, V and the name of the type on one line. Returns 0.
    int DumpDebugZMD(KIVZMDOutput& out) const;

private:
    /// Maps the point at that offset from the origin.
    void AnisoMorphPnt(KIVMathVector& position) const;
    KIVMathMarshPinpointConstraint Pinpoint(const KIVMathPoint& point, double value) const;
    KIVIMathMarshPPCArray* CreateContacts() const;
    KIVIMathMarshPPCArray* DefiniteDiff(const KIVMathPoint& centre) const;
    int FillDifferences(KIVIMathMarshLXYZCArray& linear, bool across, bool along) const;

    KIVMathPoint _point;
    KIVMathVector _normal;
    double _radius = 0;
    double _value = 0;
    KIVMathTransformation* _inverseAnisotropy = nullptr;
    ConstraintType _type = SimpleContact;
};
