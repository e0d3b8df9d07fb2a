#include "HashedCells.h"
#include "KIVPUMMarshSolver.h"
#include "MarshEvaluation.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace {

using Pinpoint = KIVMathMarshPinpointConstraint;
using Pinpoints = KIVIMathMarshPPCArray;

constexpr double kMinMergeDistance = 1e-12; // scaled, as the sub-solvers take it
constexpr double kSlack = 1e3;              // a derivative of order k may miss by this times what values miss, over R^k
constexpr double kRounding = 1e-12;         // of the size of the terms: what evaluating a derivative alone may cost

/// The caller's pinpoints as each sub-solver sees them: one within the merge distance of an earlier one of the same
/// orders joins it, and the solve meets their mean where the first one is.
class Folds {
public:
    struct Fold {
        KIVMathPoint point;
        KIVMarshOrders orders;
        KIVMathVector target; ///< asked of the fitted function alone, without the identity
        int count = 1;
    };

    /// `distance` is in the caller's units. The cells are laid from the centre, within a few units of the points.
    Folds(std::span<const KIVRef<Pinpoints>> arrays, const KIVMathPoint& centre, double distance)
        : _centre(centre), _cells(distance), _distance(distance) {
        for (const KIVRef<Pinpoints>& array : arrays)
            for (int i = 0; i < array->GetNbConstraints(); ++i)
                if (const Pinpoint* constraint = array->GetConstraint(i)) Add(*constraint);
    }

    const std::vector<Fold>& All() const { return _folds; }

    /// Whether a pinpoint of these orders lies within the merge distance of the point.
    bool Holds(const KIVMathPoint& point, const KIVMarshOrders& orders) const { return Find(point, orders) >= 0; }

private:
    void Add(const Pinpoint& constraint) {
        const KIVMathPoint point = constraint.PntConverted();
        const KIVMathVector target = constraint.Value() - constraint.IdentityValue();
        const int twin = Find(point, constraint.Orders());
        if (twin >= 0) {
            Fold& fold = _folds[twin];
            fold.target += (target - fold.target) / ++fold.count;
            return;
        }
        const int cell = _cells.Insert(CellOf(point));
        if (cell == std::ssize(_byCell)) _byCell.emplace_back();
        _byCell[cell].push_back(static_cast<int>(_folds.size()));
        _folds.push_back({point, constraint.Orders(), target});
    }

    /// The first fold of these orders within the merge distance, or -1.
    int Find(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
        const kiv::HashedCells::Cell centre = CellOf(point);
        int first = -1;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k) {
                    const int cell = _cells.Find({centre[0] + i, centre[1] + j, centre[2] + k});
                    if (cell == kiv::HashedCells::kNone) continue;
                    for (const int index : _byCell[cell]) {
                        const Fold& fold = _folds[index];
                        if (fold.orders == orders && fold.point.DistanceTo(point) <= _distance &&
                            (first < 0 || index < first))
                            first = index;
                    }
                }
        return first;
    }

    kiv::HashedCells::Cell CellOf(const KIVMathPoint& point) const {
        return _cells.CellOf(KIVMathPoint(point - _centre));
    }

    KIVMathPoint _centre;
    kiv::HashedCells _cells;
    std::vector<std::vector<int>> _byCell;
    std::vector<Fold> _folds;
    double _distance;
};

/// The lower derivatives that the weights' derivatives multiply in a derivative of the blend (Leibniz's rule).
template <class Visit>
bool AllLowerOrders(const KIVMarshOrders& orders, Visit visit) {
    for (int x = 0; x <= orders.x; ++x)
        for (int y = 0; y <= orders.y; ++y)
            for (int z = 0; z <= orders.z; ++z)
                if (KIVMarshOrders{x, y, z} != orders && !visit(KIVMarshOrders{x, y, z})) return false;
    return true;
}

bool IsDerivative(const Pinpoints& members) {
    for (int k = 0; k < members.GetNbConstraints(); ++k)
        if (const Pinpoint* member = members.GetConstraint(k)) return member->Orders().Total() > 0; // one order for all
    return false;
}

/// Measures the fitted function F against derivative constraints; values pass.
///
/// A derivative of the blend F = sum of w_k f_k is the sum of w_k times that of f_k, which each local solve meets,
/// and of terms in the derivatives of the weights times lower derivatives of the f_k. These sum to 0 wherever the f_k
/// agree on those lower derivatives, as they do where the constraints pin them, and vanish where one domain alone
/// holds the point. Elsewhere the miss is measured, and allowed what the values miss, scaled for the order.
class Gauge {
public:
    /// `scale` maps the farthest constraint point to distance 1, as the sub-solvers' frames do; it may be 0.
    Gauge(const KIVMathMarshFunction& result, const KIVPUMMarshGeometry& geometry, const Folds& folds, double scale)
        : _result(result), _geometry(geometry), _folds(folds), _scale(scale) {}

    bool Meets(const Folds::Fold& fold) const {
        if (fold.orders.Total() == 0 || NeedsNoWeights(fold.point, fold.orders)) return true;
        const std::optional<Deviation> deviation = Measure(fold.point, fold.orders, fold.target);
        return deviation && deviation->error.Norm() <= deviation->allowance; // false when not finite
    }

    bool Meets(const KIVIMathMarshLXYZCArray& array, int index) const {
        const KIVMathMxNMatrix* coefficients = array.GetCoefficients(index);
        return MeetsLinear(array.GetMembers(index), coefficients ? coefficients->GetNbRows() : 0,
                           [&](int row, int k) { return coefficients->GetCoef(row, k); });
    }

    bool Meets(const KIVIMathMarshLSCArray& array, int index) const {
        const KIVMathVector* coefficients = array.GetCoefficients(index);
        const Pinpoints* members = array.GetMembers(index);
        const int count = members ? members->GetNbConstraints() : 0;
        return MeetsLinear(members, array.GetNbEquations(index),
                           [&](int equation, int k) { return coefficients[equation * count + k]; });
    }

private:
    /// How far F is from what one equation asks, and by how much it may be.
    struct Deviation {
        KIVMathVector error; ///< a scalar equation keeps its error in x
        double allowance = 0;

        void Add(double coefficient, const Deviation& term) {
            error += coefficient * term.error;
            allowance += std::abs(coefficient) * term.allowance;
        }
        void Add(const KIVMathVector& coefficient, const Deviation& term) {
            error.x += coefficient.Dot(term.error);
            allowance += coefficient.Norm() * term.allowance;
        }
    };

    bool NeedsNoWeights(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
        return _geometry.ProblemsContaining(point).size() <= 1 ||
               AllLowerOrders(orders, [&](const KIVMarshOrders& lower) { return _folds.Holds(point, lower); });
    }

    /// Nothing when F cannot be evaluated there. A derivative of order k of a deformation that turns by its own size
    /// across the scaled width is about scale^(k - 1), which bounds the size of the terms from below.
    std::optional<Deviation> Measure(const KIVMathPoint& point, const KIVMarshOrders& orders,
                                     const KIVMathVector& target) const {
        KIVMathVector reached;
        if (kiv::EvaluateAt(_result, point.AsVector(), orders, reached) != 0) return std::nullopt;
        const int order = orders.Total();
        const double size = reached.Norm() + target.Norm() + std::pow(_scale, order - 1);
        return Deviation{reached - target, kSlack * ValueAccuracy() * std::pow(_scale, order) + kRounding * size};
    }

    /// The largest miss of a value constraint, measured once; NaN when F cannot be evaluated at one.
    double ValueAccuracy() const {
        if (_valueAccuracy) return *_valueAccuracy;
        double largest = 0;
        for (const Folds::Fold& fold : _folds.All()) {
            KIVMathVector reached;
            if (fold.orders.Total() != 0) continue;
            if (_result.Evaluate(fold.point, reached) != 0) return *(_valueAccuracy = kNaN);
            largest = std::max(largest, (reached - fold.target).Norm());
        }
        return *(_valueAccuracy = largest);
    }

    /// Whether each equation, the sum over the members of coefficient(equation, member) times the member's deviation,
    /// is met. Equations on values pass.
    template <class Coefficient>
    bool MeetsLinear(const Pinpoints* members, int equations, Coefficient coefficient) const {
        if (!members || !IsDerivative(*members) || NeedsNoWeights(*members)) return true;
        std::vector<Deviation> terms(members->GetNbConstraints());
        for (int k = 0; k < std::ssize(terms); ++k) {
            const Pinpoint* member = members->GetConstraint(k);
            if (!member) continue;
            const std::optional<Deviation> term =
                Measure(member->PntConverted(), member->Orders(), member->Value() - member->IdentityValue());
            if (!term) return false;
            terms[k] = *term;
        }
        for (int equation = 0; equation < equations; ++equation) {
            Deviation sum;
            for (int k = 0; k < std::ssize(terms); ++k) sum.Add(coefficient(equation, k), terms[k]);
            if (!(sum.error.Norm() <= sum.allowance)) return false;
        }
        return true;
    }

    bool NeedsNoWeights(const Pinpoints& members) const {
        for (int k = 0; k < members.GetNbConstraints(); ++k)
            if (const Pinpoint* member = members.GetConstraint(k);
                member && !NeedsNoWeights(member->PntConverted(), member->Orders()))
                return false;
        return true;
    }

    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    const KIVMathMarshFunction& _result;
    const KIVPUMMarshGeometry& _geometry;
    const Folds& _folds;
    double _scale;
    mutable std::optional<double> _valueAccuracy;
};

} // namespace

/// The targets come without the pre-function, as the sub-problems take them, so that F alone is measured. The arrays
/// that the solve appended are not the caller's: those that stand in for a linear constraint count through it.
bool KIVPUMMarshSolver::MeetsDerivativeConstraints(double tolerance, double kernelScale) const {
    const KIVMathMarshLoads& loads = UsesPreFunction() ? _corrected : _loads;
    bool anyDerivative = false;
    loads.ForEachConstraint([&](const Pinpoint& constraint) { anyDerivative |= constraint.Orders().Total() > 0; });
    if (!anyDerivative) return true;
    const std::span<const KIVRef<Pinpoints>> given(loads.pinpoints.data(), _loads.pinpoints.size() - _ownArrayCount);
    const double frame = kernelScale * (_frozenScale > 0 ? _frozenScale : 1);
    const Folds folds(given, _frozenCentre, std::max(tolerance, kMinMergeDistance) / frame);
    const Gauge gauge(*GetFunction(), *_geometry, folds, _frozenScale);
    for (const Folds::Fold& fold : folds.All())
        if (!gauge.Meets(fold)) return false;
    bool met = true;
    const auto check = [&](const auto& array, KIVMarshConstraintReference entry) {
        met = met && gauge.Meets(array, entry.index);
    };
    kiv::ForEachEntry(loads.linearXYZ, check);
    kiv::ForEachEntry(loads.linearScalar, check);
    return met;
}
