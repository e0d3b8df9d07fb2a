/*
 * Translates a constraint at a point, with a normal and a radius, into pinpoints and linear
 * constraints for a solver. Tangency and slope are expressed by differences between pairs of
 * points one radius away from the centre, not by derivatives. GenerateConstraint chooses by type
 * which of the two outputs to fill, and every point passes through Pinpoint, which applies the
 * inverse anisotropy and turns a scalar into a target.
 */
#include "KIVMathStructuralConstraint.h"

#include "KIVMathPlane.h"
#include "MarshCodes.h"

#include <array>

namespace {

// Gives null when the array cannot be created.
KIVIMathMarshPPCArray* CreateArrayOf(std::initializer_list<KIVMathMarshPinpointConstraint> constraints) {
    KIVIMathMarshPPCArray* array = CreateMarshPPCArray(static_cast<int>(constraints.size()));
    for (int i = 0; array && i < array->GetNbConstraints(); ++i) array->SetConstraint(i, constraints.begin()[i]);
    return array;
}

} // namespace

KIVMathStructuralConstraint::KIVMathStructuralConstraint(const KIVMathPoint& point, const KIVMathVector& normal,
                                                         double radius, ConstraintType type, double value,
                                                         KIVMathTransformation* inverseAnisotropy)
    : _point(point), _normal(normal), _radius(radius), _value(value), _inverseAnisotropy(inverseAnisotropy),
      _type(type) {
    // Without a normal there is no direction to step in, so the constraint falls back to radius 0
    // and SimpleContact, the one pair that GenerateConstraint accepts without a radius.
    if (normal.Norm() != 0) return;
    _radius = 0;
    _type = SimpleContact;
    if (radius > 0 || type < 0)
        KIVZMDOutput::GetOut() << " degenerated structural constraint Radius = 0 << ( " << radius << " type = 0 ( "
                               << static_cast<int>(type) << " )" << '\n';
}

int KIVMathStructuralConstraint::SetRadius(double radius) {
    _radius = radius;
    return 0;
}

int KIVMathStructuralConstraint::SetValue(double value) {
    _value = value;
    return 0;
}

// Can be set only once: a later call fails and keeps the first. The pointer itself is stored, so
// the transformation must outlive its use here.
int KIVMathStructuralConstraint::SetInvAnisotropy(KIVMathTransformation* inverseAnisotropy) {
    if (_inverseAnisotropy) return kiv::kFailure;
    _inverseAnisotropy = inverseAnisotropy;
    return 0;
}

void KIVMathStructuralConstraint::AnisoMorphPnt(KIVMathVector& position) const {
    if (_inverseAnisotropy) position = (*_inverseAnisotropy * KIVMathPoint(position)).AsVector();
}

int KIVMathStructuralConstraint::GetTransformedPoint(KIVMathPoint& point) const {
    point = _inverseAnisotropy ? *_inverseAnisotropy * _point : _point;
    return 0;
}

// The scalar is asked as a displacement along x from the transformed position: without anisotropy,
// value 5 at (1, 2, 3) gives the target (6, 2, 3).
KIVMathMarshPinpointConstraint KIVMathStructuralConstraint::Pinpoint(const KIVMathPoint& point, double value) const {
    KIVMathVector position = point.AsVector();
    AnisoMorphPnt(position);
    return {position, position + KIVMathVector(value, 0, 0)};
}

// With radius 2 and value 5, the points 2 before and 2 after the centre get 3 and 7, a slope of 1
// along a unit normal. PinTangent pins the centre alone and leaves the tangency to the
// differences.
KIVIMathMarshPPCArray* KIVMathStructuralConstraint::CreateContacts() const {
    if (_radius == 0 || _type == PinTangent) return CreateArrayOf({Pinpoint(_point, _value)});
    const KIVMathVector step = _radius * _normal;
    return CreateArrayOf({Pinpoint(_point - step, _value - _radius), Pinpoint(_point + step, _value + _radius)});
}

KIVIMathMarshPPCArray* KIVMathStructuralConstraint::DefiniteDiff(const KIVMathPoint& centre) const {
    const KIVMathVector step = _radius * _normal;
    return CreateArrayOf({Pinpoint(centre - step, -_radius), Pinpoint(centre + step, _radius)});
}

int KIVMathStructuralConstraint::FillDifferences(KIVIMathMarshLXYZCArray& linear, bool across, bool along) const {
    // The row becomes (-1, 1): the second point of a pair minus the first.
    KIVMathMxNFullMatrix difference(1, 2, 1.0);
    difference.SetCoef(0, 0, -1.0);
    int index = 0;
    if (across) {
        std::array<KIVMathVector, 2> directions;
        KIVMathPlane(_point, _normal).GetDirections(directions[0], directions[1]);
        // Both points of a pair carry the value 0, so their difference asks for no change across
        // the centre in either tangent direction, whatever the level there.
        for (const KIVMathVector& direction : directions) {
            const KIVMathVector step = _radius * direction;
            KIVIMathMarshPPCArray* pair = CreateArrayOf({Pinpoint(_point + step, 0), Pinpoint(_point - step, 0)});
            if (const int code = linear.SetConstraint(index++, pair, difference)) return code;
        }
    }
    // The index is 2 after the tangent pairs and 0 without them, which matches the size that
    // GenerateConstraint allocates. The values -radius and radius ask for a difference of twice
    // the radius.
    return along ? linear.SetConstraint(index, DefiniteDiff(_point), difference) : 0;
}

int KIVMathStructuralConstraint::GenerateConstraint(KIVIMathMarshPPCArray*& pinpoints,
                                                    KIVIMathMarshLXYZCArray*& linear) const {
    pinpoints = nullptr;
    linear = nullptr;
    // A zero radius would put both points of a pair in one place, so only SimpleContact may have
    // it. Written as a negation, the test also refuses a NaN radius.
    if (!(_radius > 0 || (_radius == 0 && _type == SimpleContact)))
        return KIV_REPORT("Not yet Implemented", kiv::kNotImplemented);

    const bool contact = _type == SimpleContact || _type == StucturalContact || _type == PinTangent;
    const bool across = _type == Tangent || _type == Gradient || _type == StucturalContact || _type == PinTangent;
    const bool along = _type == Gradient || _type == PartialDerivative;
    if (contact) {
        pinpoints = CreateContacts();
        if (!pinpoints) return KIV_REPORT_NULL(kiv::kNullInput);
    }
    // SimpleContact ends here, with pinpoints alone and a null linear output.
    if (!across && !along) return 0;
    linear = CreateMarshLXYZCArray((across ? 2 : 0) + (along ? 1 : 0));
    return linear ? FillDifferences(*linear, across, along) : KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVMathStructuralConstraint::DumpDebugZMD(KIVZMDOutput& out) const {
    // Indexed by the type, so the names must keep the order of the enumeration.
    constexpr std::array kNames = {"SimpleContact",    "Tangent",    "Gradient",
                                   "StucturalContact", "PinTangent", "PartialDerivative"};
    for (const double number : {_point.x, _point.y, _point.z, _radius, _normal.x, _normal.y, _normal.z, _value})
        out << number << " ";
    if (_type >= SimpleContact && _type <= PartialDerivative) out << kNames[_type] << '\n';
    return 0;
}
