/*
 * Works out, at one point, how a displaced surface follows a target up to third order. The
 * constructor finds the two normals and the corrected tangents; the derivative methods then
 * express those tangents in the target's frame and apply the chain rule. They rely on the cosine
 * and tangents being valid, so the defect must be looked at first.
 */
#include "KIVMathPlateContact.h"

#include "KIVMathMxNMatrix.h"

namespace {

// Normals must be less than about 89.4 degrees from parallel, in either sense.
constexpr double kMinCosine = 0.01;

bool TryNormalize(KIVMathVector& v) {
    const double norm = v.Norm();
    // Written as a negated comparison so that a NaN norm fails too. On failure the vector is left
    // unscaled.
    if (!(norm >= kiv::kPlateTiny && std::isfinite(norm))) return false;
    v /= norm;
    return true;
}

/// The second derivative along two directions of the parameter plane.
KIVMathVector Along(const KIVMathPlateD2& d2, const KIVMathVector2D& p, const KIVMathVector2D& q) {
    // With p and q both (1, 0) this is DUU; with both (1, 1) it is DUU + 2 DUV + DVV.
    return p.x * q.x * d2.DUU() + (p.x * q.y + p.y * q.x) * d2.DUV() + p.y * q.y * d2.DVV();
}

/// The third derivative along three.
KIVMathVector Along(const KIVMathPlateD3& d3, const KIVMathVector2D& p, const KIVMathVector2D& q,
                    const KIVMathVector2D& r) {
    // Fixing the third direction leaves a second derivative: its u part starts at DUUU and its v
    // part one place further, at DUUV.
    return r.x * Along({d3.DUUU(), d3.DUUV(), d3.DUVV()}, p, q) + r.y * Along({d3.DUUV(), d3.DUVV(), d3.DVVV()}, p, q);
}

} // namespace

// FindNormals runs while _defect is initialised and writes the normals and the cosine. These
// members must stay declared before _defect, or their own initialisation would come later and wipe
// the results. The tangents are corrected only without a defect, because Lift divides by the
// cosine. With both normals (0, 0, 1), a tangent (1, 0, 0.5) becomes (1, 0, 0).
KIVMathPlateContact::KIVMathPlateContact(const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                         const KIVMathVector* direction)
    : _d1T(d1T), _tangents(d1S), _defect(FindNormals(d1S, direction)) {
    if (_defect == Defect::None) _tangents = {d1S.DU() + Lift(-d1S.DU()), d1S.DV() + Lift(-d1S.DV())};
}

auto KIVMathPlateContact::FindNormals(const KIVMathPlateD1& d1S, const KIVMathVector* direction) -> Defect {
    _targetNormal = _d1T.DU().Cross(_d1T.DV());
    if (!TryNormalize(_targetNormal)) return Defect::TargetNormal;
    _liftDirection = d1S.DU().Cross(d1S.DV());
    if (!TryNormalize(_liftDirection)) return Defect::SurfaceNormal;
    if (direction) {
        // Removes the part along the unit direction. If the normal of S is parallel to it, almost
        // nothing remains and the next test fails.
        _liftDirection -= direction->Dot(_liftDirection) * *direction;
        if (!TryNormalize(_liftDirection)) return Defect::ProjectedNormal;
    }
    _cosine = _targetNormal.Dot(_liftDirection);
    // Opposite normals are accepted, hence the absolute value. The bound also keeps Lift from
    // enlarging a gap more than 100 times.
    return std::abs(_cosine) < kMinCosine ? Defect::Cosine : Defect::None;
}

std::optional<KIVMathVector2D> KIVMathPlateContact::TargetCoordinates(const KIVMathVector& tangent) const {
    const KIVMathVector tests[2] = {_tangents.DU(), _tangents.DV()};
    KIVMathMxNMatrix products(2, 2);
    double x[2];
    for (int row = 0; row < 2; ++row) {
        // The equations are dotted with the tangents of S + F, which are orthogonal to the target
        // normal, so any part of the vector along that normal drops out.
        products.SetCoef(row, 0, tests[row].Dot(_d1T.DU()));
        products.SetCoef(row, 1, tests[row].Dot(_d1T.DV()));
        x[row] = tests[row].Dot(tangent);
    }
    // Solves in place: x holds the right-hand side before and the coordinates after.
    if (products.Solve(x, x, 1) != 0) return std::nullopt;
    return KIVMathVector2D(x[0], x[1]);
}

std::optional<KIVMathPlateD2> KIVMathPlateContact::SecondDerivatives(const KIVMathPlateD2& d2T) const {
    const auto u = TargetCoordinates(_tangents.DU()), v = TargetCoordinates(_tangents.DV());
    if (!u || !v) return std::nullopt;
    // The terms left out are combinations of the tangents of T. They vanish in a dot product with
    // its normal, which is all that Lift uses.
    return KIVMathPlateD2(Along(d2T, *u, *u), Along(d2T, *u, *v), Along(d2T, *v, *v));
}

// The chain rule, in which u, v, uu, uv and vv are the derivatives of the parameters of T in those of S + F.
std::optional<KIVMathPlateD3> KIVMathPlateContact::ThirdDerivatives(const KIVMathPlateD2& d2S,
                                                                    const KIVMathPlateD2& d2T,
                                                                    const KIVMathPlateD3& d3T) const {
    const auto u = TargetCoordinates(_tangents.DU()), v = TargetCoordinates(_tangents.DV());
    if (!u || !v) return std::nullopt;
    const auto tangentialExcess = [&](const KIVMathVector& surface, const KIVMathVector& target) {
        // Lift makes the two second derivatives agree along the target normal, so their difference
        // lies in the tangent plane, and its coordinates are the second derivatives of the
        // parameters.
        return TargetCoordinates(surface + Lift(target - surface) - target);
    };
    const auto uu = tangentialExcess(d2S.DUU(), Along(d2T, *u, *u));
    const auto uv = tangentialExcess(d2S.DUV(), Along(d2T, *u, *v));
    const auto vv = tangentialExcess(d2S.DVV(), Along(d2T, *v, *v));
    if (!uu || !uv || !vv) return std::nullopt;
    // The factors count how often a term arises: in the second line uv comes from either of the
    // two u derivatives, hence 2, and uu only once.
    return KIVMathPlateD3(Along(d3T, *u, *u, *u) + 3 * Along(d2T, *u, *uu),
                          Along(d3T, *u, *u, *v) + 2 * Along(d2T, *u, *uv) + Along(d2T, *v, *uu),
                          Along(d3T, *u, *v, *v) + 2 * Along(d2T, *v, *uv) + Along(d2T, *u, *vv),
                          Along(d3T, *v, *v, *v) + 3 * Along(d2T, *v, *vv));
}
