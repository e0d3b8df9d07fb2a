/*
 * Converts contact between a surface and its target into vector constraints on the displacement at
 * one point. The G2 constructor delegates to the G1 one and extends its result, so a failure on
 * the way leaves the constraints of the lower order in place.
 */
#include "KIVMathPlateGtoCConstraint.h"

#include "KIVTolerance.h"

KIVMathPlateGtoCConstraint::KIVMathPlateGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                       const KIVMathPlateD1& d1T, const KIVMathVector* direction)
    : _contact(d1S, d1T, direction), _d1S(d1S) {
    if (_contact.GetDefect() != KIVMathPlateContact::Defect::None) return;
    _pinpoints = {{uv, _contact.Lift(-d1S.DU()), 1, 0}, {uv, _contact.Lift(-d1S.DV()), 0, 1}};
}

KIVMathPlateGtoCConstraint::KIVMathPlateGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                       const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                                       const KIVMathPlateD2& d2T, const KIVMathVector* direction,
                                                       const KIVMathVector* transverse)
    : KIVMathPlateGtoCConstraint(uv, d1S, d1T, direction) {
    if (_pinpoints.empty()) return;
    const std::optional<KIVMathPlateD2> target = _contact.SecondDerivatives(d2T);
    // The transverse direction is checked before anything of second order is added: if it fails,
    // the two G1 pinpoints remain and the displaced second derivatives stay zero.
    if (!target || (transverse && FindTransverseCoordinates(*transverse) != 0)) return;

    const KIVMathVector uu = _contact.Lift(target->DUU() - d2S.DUU());
    const KIVMathVector mixed = _contact.Lift(target->DUV() - d2S.DUV());
    const KIVMathVector vv = _contact.Lift(target->DVV() - d2S.DVV());
    _pinpoints.insert(_pinpoints.end(), {{uv, uu, 2, 0}, {uv, mixed, 1, 1}, {uv, vv, 0, 2}});
    _displacedD2 = {d2S.DUU() + uu, d2S.DUV() + mixed, d2S.DVV() + vv};
}

int KIVMathPlateGtoCConstraint::FindTransverseCoordinates(const KIVMathVector& transverse) {
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(transverse.Norm() >= kiv::kPlateTiny)) return KIV_REPORT(" Dir transverse null", kiv::kFailure);
    const KIVMathVector a = _contact.Tangents().DU(), b = _contact.Tangents().DV(), t = transverse.Normalized();
    const double e = a.Dot(a), f = a.Dot(b), g = b.Dot(b), determinant = g * e - f * f;
    if (std::abs(determinant) < KIVGetDefaultTolerance().GetEpsilon())
        return KIV_REPORT(" Det(I) null ", kiv::kFailure);
    // Cramer's rule on the dot products of t with a and b. With a = (2,0,0), b = (0,1,0), t =
    // (0.6,0,0.8): e = 4, g = 1, f = 0, so the result is (1.2 / 4, 0) = (0.3, 0).
    _transverse = KIVMathVector2D(a.Dot(t) * g - b.Dot(t) * f, b.Dot(t) * e - a.Dot(t) * f) / determinant;
    return 0;
}
