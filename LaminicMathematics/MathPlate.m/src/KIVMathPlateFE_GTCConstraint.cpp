/*
 * Derives tolerances for the constraints of a continuity conversion from an angle and a curvature
 * tolerance. Both constructors start with plain values, then call SetTangentTolerances, which
 * computes the unit normal and the two fundamental forms that the later rules read. The pinpoint
 * form scales three second-order tolerances and may refine them; the transverse form picks one of
 * three rules by mode. An early return leaves the values reached so far, which GetTolerances hands
 * out.
 */
#include "KIVMathPlateFE_GTCConstraint.h"

#include "KIVZMDOutput.h"

namespace {

constexpr int kNormalCosineMode = 0;
constexpr int kCoupledMode = 1;

using Slack = KIVMathPlateTangentSlack;

} // namespace

KIVMathPlateFE_GTCConstraint::KIVMathPlateFE_GTCConstraint(const KIVMathPlateGtoCConstraint& conversion, double tolG1,
                                                           double tolG2, bool refined)
    : _tangents(conversion.Contact().Tangents()), _slack(conversion.SurfaceTangents(), _tangents, refined),
      _tolG2(tolG2), _tolC1(tolG1, tolG1), _tolC2{tolG2, tolG2, tolG2} {
    if (SetTangentTolerances(conversion, tolG1) != 0 || conversion.Count() < conversion.kG2Count) return;
    const double share = 0.333 * tolG2; // of each of the three derivatives
    // With tolG2 = 0.1, hu = 2 and hv = 1, the share is 0.0333 and the tolerances are 0.1332,
    // 0.0666 and 0.0333.
    _tolC2 = {share * _slack.hu * _slack.hu, share * _slack.hv * _slack.hu, share * _slack.hv * _slack.hv};
    if (refined) RefineSecondOrder();
}

KIVMathPlateFE_GTCConstraint::KIVMathPlateFE_GTCConstraint(const KIVMathPlateGtoCConstraint& conversion, double tolG1,
                                                           double tolG2, const KIVMathVector& transverse,
                                                           double tolG1Floor, int mode)
    : _tangents(conversion.Contact().Tangents()), _slack(conversion.SurfaceTangents(), _tangents, true), _tolG2(tolG2),
      _tolC1(tolG1, tolG1), _tolC2{tolG2} {
    if (SetTangentTolerances(conversion, tolG1) != 0) return;
    if (mode == kNormalCosineMode) {
        const KIVMathVector oldNormal = conversion.SurfaceTangents().DU().Cross(conversion.SurfaceTangents().DV());
        // Relies on the unit normal from SetTangentTolerances. Parallel old and new normals keep
        // tolG2 whole; 60 degrees between them leaves a quarter of it.
        const double cosine = oldNormal.Dot(_normal) / Slack::Divisor(oldNormal.Norm());
        _tolC2[0] = cosine * cosine * tolG2;
    } else if (mode == kCoupledMode) {
        ApplyCoupledRule(conversion.TransverseCoordinates(), transverse, tolG1Floor);
    } else {
        ApplyCurvatureRule(conversion.TransverseCoordinates(), tolG1, tolG1Floor);
    }
}

void KIVMathPlateFE_GTCConstraint::GetTolerances(double* tolerances, int count) const {
    for (int i = 0; i < count; ++i) tolerances[i] = i < 2 ? _tolC1[i] : _tolC2[i - 2];
}

int KIVMathPlateFE_GTCConstraint::SetTangentTolerances(const KIVMathPlateGtoCConstraint& conversion, double tolG1) {
    if (conversion.Count() < conversion.kG1Count) return KIV_REPORT(" Calcul des tolerance impossible ", kiv::kFailure);
    const KIVMathVector a = _tangents.DU(), b = _tangents.DV();
    _normal = a.Cross(b);
    // Must come before Normalize, since parallel or null tangents give no direction to scale.
    if (_normal.Norm() < kiv::kPlateTiny) return KIV_REPORT(" Normal Null", kiv::kFailure);
    _normal.Normalize();

    const KIVMathPlateD2& d2 = conversion.DisplacedSecondDerivatives();
    _first = {a.Dot(a), a.Dot(b), b.Dot(b)};
    _second = {_normal.Dot(d2.DUU()), _normal.Dot(d2.DUV()), _normal.Dot(d2.DVV())};
    _tolC1 = _slack.ForAngle(tolG1);
    return 0;
}

// The tangents may spend a quarter of the error of the mean curvature, and the second derivatives share the rest. The
// error of the Gaussian curvature then caps them.
void KIVMathPlateFE_GTCConstraint::RefineSecondOrder() {
    constexpr double kMinMixedProduct = 1e-8;
    const double determinant = _first.Determinant();
    if (determinant < kiv::kPlateTiny) return;
    const double l = std::abs(_second.uu), m = std::abs(_second.uv), n = std::abs(_second.vv);
    const double a = Slack::Divisor(_tangents.DU().Norm()), b = Slack::Divisor(_tangents.DV().Norm());

    const double budget = determinant * _tolG2;
    double spent = 2 * m * (_tolC1.y * a + _tolC1.x * b) + 2 * n * a * _tolC1.x + 2 * l * b * _tolC1.y;
    // `spent` is linear in the tangent tolerances, so this scaling brings it to exactly half the
    // budget. A budget of 1 with 2 spent scales them by 0.25, leaving 0.5 spent and `mean` at 1.5.
    if (spent > budget / 2) {
        _tolC1 = _tolC1 * (budget / (2 * spent));
        spent = budget / 2;
    }
    const double mean = 2 * budget - spent, gaussian = budget * _tolG2;
    // An error in uu is weighted by vv of the other form and the reverse, while the mixed term
    // counts twice. The shares thus add up to one whole: 0.4 + 2 * 0.1 + 0.4 for the mean
    // curvature, and 0.34 + 2 * 0.16 + 0.34 for the Gaussian.
    _tolC2 = {
        std::min(0.4 * mean / Slack::Divisor(_first.vv), 0.34 * gaussian / Slack::Divisor(n)),
        std::min(0.1 * mean / std::max(std::abs(_first.uv), kMinMixedProduct), 0.16 * gaussian / Slack::Divisor(m)),
        std::min(0.4 * mean / Slack::Divisor(_first.uu), 0.34 * gaussian / Slack::Divisor(l))};
}

int KIVMathPlateFE_GTCConstraint::ApplyCurvatureRule(const KIVMathVector2D& along, double tolG1, double tolG1Floor) {
    constexpr double kAngleShare = 0.05;
    constexpr double kMargin = 0.8;
    const double epsilon = KIVGetDefaultTolerance().GetEpsilon();
    if (_tolG2 < epsilon) return KIV_REPORT("iTolG2 < EPS_MAC ", kiv::kFailure);
    const double length2 = std::abs(_first(along)), bending = std::abs(_second(along));
    if (length2 < epsilon) return KIV_REPORT(" calcul de Rho impossible normB===0", kiv::kFailure);

    // The floor below raises the tangent tolerances only; the curvature tolerance is reduced by
    // this angle without it.
    const double angle = kAngleShare * tolG1;
    _tolC1 = _slack.ForAngle(std::max(angle, tolG1Floor));

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    const auto traceCurvature = [&] {
        out << " A = " << bending << ",  B = " << length2 << ", Rho = " << bending / length2 << '\n';
    };
    // Multiplying by the squared length turns a curvature error into one of the second derivative.
    // With length2 = 1, tolG2 = 0.01, tolG1 = 0.1 and bending 0.5, about 0.005 remains, or 0.004
    // after the margin. Bending 2 would make it negative, so the angle's part is dropped and 0.008
    // results.
    double tolerance = length2 * _tolG2 - 2 * std::sin(angle) * bending;
    if (tolerance < epsilon) {
        traceCurvature();
        out << " TolG2 Incompatible avec tolG1  => CN : " << tolerance << '\n';
        tolerance = length2 * _tolG2;
        out << " CN corrige : " << tolerance << '\n';
    }
    tolerance *= kMargin;
    // Tested after the margin, so that the margin cannot push the stored value below the minimum.
    if (tolerance < kMinTolC2) {
        traceCurvature();
        out << " Oups ! TolC2 : " << tolerance << " ,ramenee a : " << kMinTolC2 << '\n';
        tolerance = kMinTolC2;
    }
    _tolC2[0] = tolerance;
    return 0;
}
