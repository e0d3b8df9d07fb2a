/*
 * Evaluates the cost of a cylinder against a cloud, with its gradient and Hessian, for use by a
 * minimiser. ForEachTerm is the one place that reads the unknowns and builds the terms; the
 * evaluations pass it a visitor that raises each term to the even degree and applies the chain
 * rule. The terms differentiate by the unscaled direction, and ChainFactor converts the sums to
 * entries of x at the end. SetExponent belongs before SetReference, because it can clear the
 * penalty weight.
 */
#include "KIVCylinderFromCloud.h"

#include "KIVIntegerPower.h"
#include "KIVMath3x3Matrix.h"
#include "KIVMathReport.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kSize = KIVCylinderFromCloud::kNbVariables;
// Compared with the squared length of the unscaled direction, so it corresponds to a length of
// about 3e-5.
constexpr double kMinSquareDirection = 1e-9;
constexpr KIVMath3x3Matrix kIdentity;
constexpr KIVMath3x3Matrix kZero = KIVMath3x3Matrix::Zero();

// The cost is a weighted sum of even powers of the three kinds of term below. Each gives its value and its derivatives
// by the direction d, the radius and the axis point.

using Gradient = std::array<double, kSize>;

// The order has to match the enum Variable, as the sums are indexed by it.
Gradient MakeGradient(const KIVMathVector& direction, double radius, const KIVMathVector& point) {
    return {direction.x, direction.y, direction.z, radius, point.x, point.y, point.z};
}

/// The blocks of a term's Hessian; the radius is coupled with nothing.
struct Hessian {
    KIVMath3x3Matrix direction = kZero;
    double radius = 0;
    KIVMath3x3Matrix point = kZero;
    // Rows go by the axis point and columns by the direction, which puts the block below the
    // diagonal of the full matrix.
    KIVMath3x3Matrix pointByDirection = kZero;

    /// Adds a multiple to the lower triangle of a full matrix.
    void AddTo(double* full, double factor) const {
        constexpr int kRadius = KIVCylinderFromCloud::kRadius, kPoint = KIVCylinderFromCloud::kPoint;
        full[kRadius * kSize + kRadius] += factor * radius;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // The direction and point blocks are written whole, including entries above the
                // diagonal. EvalHessian reads the lower triangle alone, so those have no effect.
                full[i * kSize + j] += factor * direction.GetCoef(i, j);
                full[(kPoint + i) * kSize + kPoint + j] += factor * point.GetCoef(i, j);
                // For i = 1 and j = 2 this is row 5, column 2, or entry 37 of 49.
                full[(kPoint + i) * kSize + j] += factor * pointByDirection.GetCoef(i, j);
            }
        }
    }
};

/// radius^2 minus the squared distance of a point to the axis.
struct DataTerm {
    KIVMathVector v; // from the axis point
    KIVMathVector d;
    double radius;
    double k;      // 1 / |d|^2, or 1 for a vanishing d
    // Multiplies the parts of the derivatives that come from k, so that they vanish together with
    // its dependence on d.
    double varies; // 1 when k follows d, else 0
    // The foot of the point on the axis lies at the axis point plus t d. It must be declared after
    // v, d and k, which its initialiser reads.
    double t = k * v.Dot(d);

    // The first product is the squared distance along the axis. For v = (3, 4, 2), d = (0, 0, 1)
    // and radius 5, t is 2 and the value is 4 - (29 - 25) = 0: the point lies on the cylinder.
    // Radius 6 gives 11, which is 36 - 25.
    double GetValue() const { return t * v.Dot(d) - (v.SquareNorm() - radius * radius); }
    // v - t d is the radial part of v, (3, 4, 0) in the example above. Moving the axis point
    // towards the point raises the value.
    Gradient GetGradient() const { return MakeGradient(2 * t * (v - varies * t * d), 2 * radius, 2 * (v - t * d)); }
    Hessian GetHessian() const {
        const KIVMathVector u = v - 2 * varies * t * d; // the gradient of t by d is k u
        // Each block differentiates the gradient above once more: t contributes the outer products
        // through k u, and the factors next to it contribute the multiples of the identity.
        return {.direction = KIVMath3x3Matrix::Outer(2 * k * u, u) - kIdentity * (2 * varies * t * t),
                .radius = 2,
                .point = KIVMath3x3Matrix::Outer(2 * k * d, d) - kIdentity * 2,
                .pointByDirection = KIVMath3x3Matrix::Outer(-2 * k * d, u) - kIdentity * (2 * t)};
    }
};

/// How far the axis point has slid along the axis.
struct PositionTerm {
    KIVMathVector offset; // from the reference point
    KIVMathVector d;
    double scale;

    // The scale turns this length into a squared length, the unit of the data term, so one
    // normalisation suits both.
    double GetValue() const { return offset.Dot(d) * scale; }
    Gradient GetGradient() const { return MakeGradient(offset * scale, 0, d * scale); }
    Hessian GetHessian() const { return {.pointByDirection = kIdentity * scale}; }
};

/// How far the direction is from unit length.
struct UnitTerm {
    KIVMathVector d;
    double squareScale;

    // Squared lengths again: with d = (0, 0, 1.1) and a scale of 10 the value is 0.21 * 100 = 21.
    double GetValue() const { return (d.SquareNorm() - 1) * squareScale; }
    Gradient GetGradient() const { return MakeGradient(2 * squareScale * d, 0, {}); }
    Hessian GetHessian() const { return {.direction = kIdentity * (2 * squareScale)}; }
};

} // namespace

KIVCylinderFromCloud::KIVCylinderFromCloud(const KIVMathSetOfPoints* points, const KIVTolerance* tolerance)
    : KIVMathFunctionRN(kNbVariables), _points(points), _tolerance(tolerance),
      _scale(tolerance ? tolerance->GetScale() : 1), _nbPoints(points ? static_cast<int>(points->size()) : 0) {}

std::unique_ptr<KIVMathFunctionRN> KIVCylinderFromCloud::Duplicate() const {
    return std::make_unique<KIVCylinderFromCloud>(_points, _tolerance);
}

void KIVCylinderFromCloud::SetNbPoints(int count) {
    // Counts outside the cloud are clamped: with 10 points, 25 becomes 10 and -3 becomes 0.
    // Without points it stays 0, which ForEachTerm relies on.
    _nbPoints = _points ? std::clamp(count, 0, static_cast<int>(_points->size())) : 0;
}

void KIVCylinderFromCloud::SetExponent(int exponent) {
    _exponent = exponent;
    // A term is a squared length, so its power 2 p is a length to the 4 p. Dividing by the scale
    // to the 4 p - 2 leaves a squared length whatever the exponent: the divisor is scale^2 for p =
    // 1 and scale^6 for p = 2.
    _normalisation = 1 / std::pow(_scale, 4.0 * exponent - 2);
    if (exponent > 1) _weight = 0;
}

void KIVCylinderFromCloud::SetReference(double value, const KIVMathPoint& point) {
    _reference = point;
    // The cost is a squared length, so this weight has no unit. A start that fits perfectly gives
    // 0 and switches the penalties off.
    _weight = value / (_scale * _scale);
}

/// Calls visit(term, weight) for every term of the cost.
template <class Visit>
void KIVCylinderFromCloud::ForEachTerm(const double* x, Visit visit) const {
    if (!_points) KIV_WARN_NULL();
    // Covers missing points too, whose count is 0, and prevents the division by the count below.
    // The penalties are skipped as well.
    if (_nbPoints == 0) return;
    const KIVMathVector d = KIVMathVector(x + kDirection) / _scale;
    const KIVMathPoint axisPoint{KIVMathVector(x + kPoint)};
    // Written as a negation so that a direction that is not a number also counts as vanishing.
    const bool vanishes = !(d.SquareNorm() > kMinSquareDirection);
    const double k = vanishes ? 1 : 1 / d.SquareNorm();
    // Dividing by the count makes the data part a mean, so the cost does not grow with the number
    // of points.
    const double pointWeight = _normalisation / _nbPoints;
    for (int i = 0; i < _nbPoints; ++i)
        visit(DataTerm{(*_points)[i] - axisPoint, d, x[kRadius], k, vanishes ? 0.0 : 1.0}, pointWeight);
    visit(PositionTerm{axisPoint - _reference, d, _scale}, _normalisation * _weight);
    visit(UnitTerm{d, _scale * _scale}, _normalisation * _weight);
}

double KIVCylinderFromCloud::Eval(const double* x) const {
    double cost = 0;
    ForEachTerm(
        x, [&](const auto& term, double weight) { cost += weight * kiv::IntegerPower(term.GetValue(), Degree()); });
    return cost;
}

void KIVCylinderFromCloud::Eval(const double* x, int options, double* value, double* gradient, double* hessian) const {
    // Each output is written only if its flag is set, so pointers for the others are not used.
    if (options & kValue) *value = Eval(x);
    if (options & kGradient) EvalGradient(x, gradient);
    if (options & kHessian) EvalHessian(x, hessian);
}

void KIVCylinderFromCloud::EvalGradient(const double* x, double* gradient) const {
    const auto degree = static_cast<double>(Degree());
    Gradient sum{};
    ForEachTerm(x, [&](const auto& term, double weight) {
        // The derivative of value^n is n value^(n-1) times the term's gradient.
        const double slope = weight * degree * kiv::IntegerPower(term.GetValue(), Degree() - 1);
        const Gradient g = term.GetGradient();
        for (int i = 0; i < kSize; ++i) sum[i] += slope * g[i];
    });
    for (int i = 0; i < kSize; ++i) gradient[i] = sum[i] * ChainFactor(i);
}

void KIVCylinderFromCloud::EvalHessian(const double* x, double* hessian) const {
    const auto degree = static_cast<double>(Degree());
    std::array<double, kSize * kSize> sum{};
    ForEachTerm(x, [&](const auto& term, double weight) {
        const double value = term.GetValue();
        // The second derivative of value^n has two parts: n (n-1) value^(n-2) g g^T and n
        // value^(n-1) H. This factor holds what they share; the first part adds n - 1 and the
        // second one more power of the value.
        const double factor = weight * degree * kiv::IntegerPower(value, Degree() - 2);
        const Gradient g = term.GetGradient();
        for (int i = 0; i < kSize; ++i)
            for (int j = 0; j <= i; ++j) sum[i * kSize + j] += factor * (degree - 1) * g[i] * g[j];
        term.GetHessian().AddTo(sum.data(), factor * value);
    });
    for (int i = 0; i < kSize; ++i) {
        // Mirrors the lower triangle into a full matrix. An entry for two direction unknowns is
        // divided by the scale twice, a mixed one once.
        for (int j = 0; j <= i; ++j)
            hessian[i * kSize + j] = hessian[j * kSize + i] = sum[i * kSize + j] * ChainFactor(i) * ChainFactor(j);
    }
}
