/*
 * Fits a cylinder to a cloud of points, starting from an axis and radius supplied by the caller.
 * The factory checks the input and builds the object; the point count and exponent must be set
 * before Run. Run packs the cylinder into seven unknowns, lets KIVCylinderFromCloud and a
 * minimiser improve them in place, and adopts the outcome. A search that does not converge is
 * logged, yet its last point is adopted all the same. GetExtent then measures the cloud against
 * the current cylinder.
 */
#include "KIVHYVBestCylinder.h"

#include "KIVCylinderFromCloud.h"
#include "KIVMathMinimizeRN.h"
#include "KIVMathReport.h"
#include "KIVRef.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The limits of the search, in units of the model's scale.
constexpr double kOldBound = 1e21;
// Applies from the configuration level tested in SearchBox on; earlier levels keep the wider
// bound.
constexpr double kBound = 1e10;

// Beyond any real extent.
constexpr double kNoAngle = 500;
constexpr double kNoParameter = 1e21;

class KIVBuildBestCylinderImp final : public KIVHYVBestCylinder {
public:
    KIVBuildBestCylinderImp(const KIVMathSetOfPoints& points, const KIVMathPoint& axisPoint,
                            const KIVMathVector& direction, double radius, const KIVMathVector& reference,
                            const KIVTolerance& tolerance, KIVSoftwareConfiguration* configuration)
        : _tolerance(tolerance), _points(points), _configuration(configuration), _axisPoint(axisPoint),
          _reference(reference), _direction(direction), _radius(radius) {}

    KIVMathLine GetAxis() const override { return {_axisPoint, _direction}; }
    KIVMathPoint GetOrigin() const override { return _axisPoint; }
    double GetRadius() const override { return _radius; }
    void Run() override;
    void GetExtent(double& minAngle, double& maxAngle, double& minParam, double& maxParam) const override;
    void SetNbPoints(int count) override { _nbPoints = count; }
    void SetExponent(int exponent) override { _exponent = exponent; }

private:
    using Unknowns = std::array<double, KIVCylinderFromCloud::kNbVariables>;

    KIVMathIntervalND SearchBox() const;
    void Minimise(Unknowns& x) const;
    static bool CanResolve(const Unknowns& x);
    void Adopt(const Unknowns& x);

    KIVTolerance _tolerance;
    // Not a copy: the caller's cloud must outlive this object, and Run and GetExtent see later
    // changes to it.
    const KIVMathSetOfPoints& _points;
    KIVRef<KIVSoftwareConfiguration> _configuration;
    KIVMathPoint _axisPoint;
    // The direction of angle zero in GetExtent. Adopt makes it perpendicular to the new axis.
    KIVMathVector _reference;
    KIVMathVector _direction;
    double _radius;
    // With 0 the cost has no terms and is 0 everywhere, so a count has to be set before Run for
    // the points to matter.
    int _nbPoints = 0;
    int _exponent = 1;
};

void KIVBuildBestCylinderImp::Run() {
    KIVToleranceError(_tolerance);
    // The cost divides the direction by the scale again. Multiplying here makes its entries
    // lengths like the other unknowns: with a scale of 1000, the direction (0, 0, 1) enters as (0,
    // 0, 1000).
    const KIVMathVector a = _direction * _tolerance.GetScale();
    Unknowns x{a.x, a.y, a.z, _radius, _axisPoint.x, _axisPoint.y, _axisPoint.z};
    Minimise(x);
    Adopt(x);
}

KIVMathIntervalND KIVBuildBestCylinderImp::SearchBox() const {
    const bool recent = GetZMDLevel(_configuration.Get(), "Bid") >= KIVZMDVersionLevel_PowerDef_CanonicalV2;
    // The one bound serves all seven unknowns. For a scale of 1000 it is 1e13 at a recent level
    // and 1e24 before.
    const double bound = _tolerance.GetScale() * (recent ? kBound : kOldBound);
    return KIVMathIntervalND(KIVCylinderFromCloud::kNbVariables, {-bound, bound});
}

void KIVBuildBestCylinderImp::Minimise(Unknowns& x) const {
    KIVCylinderFromCloud cost(&_points, &_tolerance);
    // The order matters: SetReference needs the cost at the start, which depends on the count and
    // exponent, and SetExponent would clear the weight if it came later. At this evaluation the
    // penalties still weigh 0, so the value is that of the points alone.
    cost.SetNbPoints(_nbPoints);
    cost.SetExponent(_exponent);
    cost.SetReference(cost.Eval(x.data()), _axisPoint);

    const KIVMathMinimizeRN minimiser(cost);
    // Exponent 1 goes to BFGS, other values to Newton. Either way a failure is just logged and x
    // keeps the last point reached.
    if (_exponent == 1) {
        if (minimiser.MinimizeBFGS(x.data(), SearchBox()) != 0 || !CanResolve(x))
            KIVZMDOutput::GetOut() << "non convergence de la methode BFGS" << '\n';
    } else if (minimiser.MinimizeNewton(x.data(), SearchBox()) != 0 || !CanResolve(x)) {
        KIVZMDOutput::GetOut() << "non convergence de la methode de Newton" << '\n';
    }
}

/// The minimiser takes a step for lost in rounding when it is below a share of the whole point x, of which the axis
/// point is part. Far from the origin that share may exceed the precision to which it places the radius: it would then
/// stop wherever it started and call that convergence.
bool KIVBuildBestCylinderImp::CanResolve(const Unknowns& x) {
    constexpr double kLostStep = 1e-15; // the share of the point below which the minimiser sees no step
    constexpr double kPrecision = 1e-7; // the relative precision of its convergence
    double farthest = 0;
    for (int i = KIVCylinderFromCloud::kPoint; i < KIVCylinderFromCloud::kPoint + 3; ++i)
        farthest = std::max(farthest, std::abs(x[i]));
    // For a radius of 5 the limit is 5e-7. An axis point with a coordinate of 1e8 gives 1e-7 and
    // passes; one of 1e9 gives 1e-6 and does not.
    return kLostStep * farthest <= kPrecision * std::abs(x[KIVCylinderFromCloud::kRadius]);
}

void KIVBuildBestCylinderImp::Adopt(const Unknowns& x) {
    const KIVMathVector direction = KIVMathVector(&x[KIVCylinderFromCloud::kDirection]).Normalized();
    // The cost is the same for a direction and its opposite, so the search may end on either.
    // Keeping the side of the old direction preserves the sense of parameters and angles.
    _direction = direction.Dot(_direction) < 0 ? -direction : direction;
    _axisPoint = KIVMathPoint(KIVMathVector(&x[KIVCylinderFromCloud::kPoint]));
    _radius = x[KIVCylinderFromCloud::kRadius];
    // Removes the part of the reference along the axis, which needs the new unit direction set
    // above. With axis (0, 0, 1), the reference (1, 0, 1) becomes (1, 0, 0).
    _reference = _direction.Cross(_reference.Cross(_direction));
}

void KIVBuildBestCylinderImp::GetExtent(double& minAngle, double& maxAngle, double& minParam, double& maxParam) const {
    // The limits start inverted; a cloud without finite points leaves them so, with the minimum
    // above the maximum.
    minAngle = kNoAngle;
    maxAngle = -kNoAngle;
    minParam = kNoParameter;
    maxParam = -kNoParameter;
    const KIVMathLine axis = GetAxis();
    // Goes through the whole cloud, whatever count SetNbPoints gave to the fit.
    for (const KIVMathPoint& point : _points) {
        if (!point.IsFinite()) continue;
        // Subtracting the projection leaves the radial part of the point, whose angle is taken
        // from the reference around the axis.
        const double angle = _reference.GetAngleTo(point - axis.Project(point), _direction);
        const double parameter = axis.GetParameter(point);
        minAngle = std::min(minAngle, angle);
        maxAngle = std::max(maxAngle, angle);
        minParam = std::min(minParam, parameter);
        maxParam = std::max(maxParam, parameter);
    }
}

} // namespace

// The caller receives a new object to own, or null if the cloud is missing or the start is
// unusable. The points are kept by reference, the axis, radius and tolerance by value.
KIVHYVBestCylinder* CreateBuildBestCylinder(KIVMathSetOfPoints* points, const KIVMathPoint& axisPoint,
                                            const KIVMathVector& direction, double radius,
                                            const KIVMathVector& reference, const KIVTolerance& tolerance,
                                            KIVSoftwareConfiguration* configuration) {
    if (!points) {
        KIVZMDOutput::GetOut() << "Pointeur nul non attendu dans (KIVHYVBestCylinder)" << '\n';
        return nullptr;
    }
    // The cost has no slope along the direction at zero, so the search would never leave it.
    if (!direction.IsFinite() || direction.SquareNorm() == 0 || !std::isfinite(radius)) {
        KIV_REPORT_NULL(kiv::kNullInput);
        return nullptr;
    }
    return new KIVBuildBestCylinderImp(*points, axisPoint, direction, radius, reference, tolerance, configuration);
}
