// The rule that shares a curvature tolerance between the tangents and the transverse second derivative. The curvature
// is II / I, so the tangents must be held well enough for I, and the transverse coordinates in it, to keep a relative
// error sigma.

#include "KIVMathPlateFE_GTCConstraint.h"

#include "KIVZMDOutput.h"

namespace {

constexpr double kOrthogonalCosine = 0.0017453273657; // about a tenth of a degree from a right angle
constexpr double kMargin = 0.99;

double Epsilon() {
    return KIVGetDefaultTolerance().GetEpsilon();
}

/// The errors (eu, ev) of the tangents must keep cost . (eu, ev) within the limit.
struct Budget {
    KIVMathVector2D cost;
    double limit;

    double Excess(const KIVMathVector2D& errors) const { return cost.Dot(errors) - limit; }

    /// Bounds each error as if the other were zero. False when a cost is too small to divide by.
    bool Bound(KIVMathVector2D& errors) const {
        if (!(cost.x > Epsilon() && cost.y > Epsilon())) return false;
        errors = {std::min(errors.x, limit / cost.x), std::min(errors.y, limit / cost.y)};
        return true;
    }
};

double CheckedLimit(double limit, const char* message) {
    if (!(limit < 0)) return limit;
    KIVZMDOutput::GetOut() << message << limit << '\n';
    return Epsilon();
}

/// One tangent of S + F, seen from the transverse direction.
struct Side {
    double length;
    double projection; // of the unit transverse direction
    double coordinate; // the transverse direction's along this tangent
    bool isOrthogonal; // then the two above count as 0

    Side(const KIVMathVector& tangent, const KIVMathVector& unitTransverse, double signedCoordinate)
        : length(tangent.Norm()), projection(std::abs(unitTransverse.Dot(tangent))),
          coordinate(std::abs(signedCoordinate)), isOrthogonal(projection / length < kOrthogonalCosine) {
        if (isOrthogonal) projection = coordinate = 0;
    }
};

/// The budgets of the errors of the tangents, for a given error of the first fundamental form I.
class Budgets {
public:
    /// `mixed` is |A . B|, and `determinant` that of I.
    Budgets(const Side& u, const Side& v, double mixed, double determinant, double allowedError)
        : _u(u), _v(v), _mixed(mixed) {
        const double sigma =
            0.25 * std::min({1 / Epsilon(), MaxSigma(u, v, allowedError), MaxSigma(v, u, allowedError)});
        _coordinateError = 2 * sigma * (u.coordinate * Product(u, v) + v.coordinate * Product(v, u));

        const double share = sigma * determinant / (sigma + 1), m = kMargin * share;
        const auto limit = [&](const Side& side) {
            return sigma * side.coordinate * (m + determinant) - m * side.coordinate;
        };
        _x = {{OwnCost(v), OtherCost(u, v)}, CheckedLimit(limit(u), " **** error epsX<0 : ")};
        _y = {{OtherCost(v, u), OwnCost(u)}, CheckedLimit(limit(v), " **** error epsY<0 : ")};
        _determinant = {{DeterminantCost(u, v), DeterminantCost(v, u)}, 0.5 * share};
        _form = {{FormCost(u, v), FormCost(v, u)},
                 CheckedLimit(0.5 * (allowedError - _coordinateError), " **** error eps4<0 : ")};
    }

    /// The error of I that errors of the tangents cause, those through the coordinates included.
    double FormError(const KIVMathVector2D& errors) const { return 2 * _form.cost.Dot(errors) + _coordinateError; }

    /// Lowers the errors to what the budgets allow. `fallback` stands in for a bound that cannot be formed.
    KIVMathVector2D Tighten(KIVMathVector2D errors, double fallback) const {
        KIVMathVector2D bound{fallback, fallback};
        if (!_u.isOrthogonal) {
            if (_x.Bound(errors)) bound = errors;
            if (_form.cost.x > Epsilon()) bound.x = _form.limit / _form.cost.x;
            errors.x = std::min(errors.x, bound.x);
        }
        if (!_v.isOrthogonal) {
            if (_y.Bound(errors)) bound = errors;
            if (_form.cost.y > Epsilon()) bound.y = _form.limit / _form.cost.y;
            errors.y = std::min(errors.y, bound.y);
        }
        _determinant.Bound(errors);
        return 0.5 * errors; // each may now spend half of every budget
    }

    /// Traces the first budget that the errors exceed.
    bool AreMet(const KIVMathVector2D& errors) const {
        const std::pair<const char*, double> excesses[] = {{"    rx: ", _u.isOrthogonal ? 0 : _x.Excess(errors)},
                                                           {"    ry: ", _v.isOrthogonal ? 0 : _y.Excess(errors)},
                                                           {"    rd: ", _determinant.Excess(errors)},
                                                           {"    r4: ", _form.Excess(errors)}};
        for (const auto& [name, excess] : excesses) {
            if (!(excess > Epsilon())) continue;
            KIVZMDOutput::GetOut() << "***Error eu: " << errors.x << "    ev: " << errors.y << name << excess << '\n';
            return false;
        }
        return true;
    }

private:
    /// A bound of the product of a tangent with the transverse direction.
    double Product(const Side& own, const Side& other) const {
        return other.coordinate * _mixed + own.coordinate * own.length * own.length;
    }
    double MaxSigma(const Side& own, const Side& other, double allowedError) const {
        const double product = Product(own, other);
        return own.coordinate > Epsilon() && product > Epsilon() ? allowedError / (product * own.coordinate)
                                                                 : KIVdoubleMax;
    }

    // What an error of its own tangent, and one of the other tangent, cost a transverse coordinate.
    static double OwnCost(const Side& other) { return (other.projection + other.length) * other.length; }
    double OtherCost(const Side& own, const Side& other) const {
        return 2 * own.projection * other.length + _mixed + other.projection * own.length;
    }

    double DeterminantCost(const Side& own, const Side& other) const {
        return (_mixed + other.length * own.length) * other.length;
    }
    static double FormCost(const Side& own, const Side& other) {
        return own.coordinate * (other.length * other.coordinate + own.coordinate * own.length);
    }

    Side _u;
    Side _v;
    double _mixed;
    double _coordinateError;
    Budget _x; // of the two transverse coordinates
    Budget _y;
    Budget _determinant;
    Budget _form;
};

} // namespace

int KIVMathPlateFE_GTCConstraint::ApplyCoupledRule(const KIVMathVector2D& along, const KIVMathVector& transverse,
                                                   double tolG1Floor) {
    if (_tangents.DU().Norm() < Epsilon()) return KIV_REPORT(" DU null", kiv::kFailure);
    if (_tangents.DV().Norm() < Epsilon()) return KIV_REPORT(" DV null", kiv::kFailure);
    if (transverse.Norm() < Epsilon()) return KIV_REPORT(" Dir transverse null", kiv::kFailure);
    const double determinant = std::abs(_first.Determinant()), length2 = std::abs(_first(along));
    if (determinant < Epsilon()) return KIV_REPORT(" Det(I) null ", kiv::kFailure);
    if (length2 < Epsilon()) return KIV_REPORT(" calcul de Rho impossible ", kiv::kFailure);
    const double curvature = std::abs(_second(along)) / length2;

    const KIVMathVector unit = transverse.Normalized();
    const Budgets budgets({_tangents.DU(), unit, along.x}, {_tangents.DV(), unit, along.y}, std::abs(_first.uv),
                          determinant, length2 * _tolG2 / (curvature + _tolG2));
    const KIVMathVector2D errors = budgets.Tighten(_tolC1, _tolG2);
    if (!budgets.AreMet(errors)) return kiv::kFailure;

    const double floor = _slack.ForAngle(tolG1Floor).x; // that of the u tangent serves both
    for (int axis = 0; axis < 2; ++axis) _tolC1[axis] = std::min(_tolC1[axis], std::max(floor, errors[axis]));

    const double formError = kMargin * budgets.FormError(_tolC1);
    _tolC2[0] = (formError + length2) * _tolG2 - formError * curvature;
    if (_tolC2[0] < kMinTolC2) {
        _tolC2[0] = kMinTolC2;
        KIVZMDOutput::GetOut() << " TolC2 = 1e-8; \n";
    }
    return 0;
}
