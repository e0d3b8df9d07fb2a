#include "HashedCells.h"
#include "KIVPUMMarshSolver.h"
#include "MarshEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>

namespace {

using Pinpoint = KIVMathMarshPinpointConstraint;
using Pinpoints = KIVIMathMarshPPCArray;

constexpr double kMinMergeDistance = 1e-12; // scaled, as the sub-solvers take it
constexpr double kSlack = 1e3;              // a derivative of order k may miss by this times what values miss, over R^k
constexpr double kRounding = 1e-12;         // of the size of the terms: what evaluating a derivative alone may cost
constexpr double kNearby = 3e-3; // of R: a rescan or single precision leaves a value nearer its point, a sample farther
constexpr double kSuccess = 1e-3; // of the largest target: the direct solver's test of success
constexpr int kHighestTotalOrder = 3 * Pinpoint::kMaxOrder;

/// Indices of points by the cubic cells of a grid laid from a centre, within a few units of the points. Each cell
/// chains its entries, the last added first.
class CellIndex {
public:
    CellIndex(const KIVMathPoint& centre, double edge) : _centre(centre), _cells(edge) {}

    void Add(const KIVMathPoint& point, int index) {
        const int cell = _cells.Insert(CellOf(point));
        if (cell == std::ssize(_last)) _last.push_back(kEnd);
        _entries.push_back({index, _last[cell]});
        _last[cell] = static_cast<int>(_entries.size()) - 1;
    }

    /// Calls visit(index) for the points of the 27 cells around the point, which hold all those within an edge of it,
    /// until it returns false.
    template <class Visit>
    bool ForEachAround(const KIVMathPoint& point, Visit visit) const {
        const kiv::HashedCells::Cell centre = CellOf(point);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k) {
                    const int cell = _cells.Find({centre[0] + i, centre[1] + j, centre[2] + k});
                    if (cell == kiv::HashedCells::kNone) continue;
                    for (int entry = _last[cell]; entry != kEnd; entry = _entries[entry].previous)
                        if (!visit(_entries[entry].index)) return false;
                }
        return true;
    }

private:
    static constexpr int kEnd = -1;

    struct Entry {
        int index;
        int previous; ///< in the same cell, or kEnd
    };

    kiv::HashedCells::Cell CellOf(const KIVMathPoint& point) const {
        return _cells.CellOf(KIVMathPoint(point - _centre));
    }

    KIVMathPoint _centre;
    kiv::HashedCells _cells;
    std::vector<int> _last; ///< per cell, its last entry
    std::vector<Entry> _entries;
};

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
        : _cells(centre, distance), _distance(distance) {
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
        _cells.Add(point, static_cast<int>(_folds.size()));
        _folds.push_back({point, constraint.Orders(), target});
    }

    /// The first fold of these orders within the merge distance, or -1.
    int Find(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
        int first = -1;
        _cells.ForEachAround(point, [&](int index) {
            const Fold& fold = _folds[index];
            if (fold.orders == orders && fold.point.DistanceTo(point) <= _distance && (first < 0 || index < first))
                first = index;
            return true;
        });
        return first;
    }

    CellIndex _cells;
    std::vector<Fold> _folds;
    double _distance;
};

/// The folds of each orders, found by distance.
class Neighbourhood {
public:
    Neighbourhood(const Folds& folds, const KIVMathPoint& centre, double distance)
        : _folds(folds), _distance(distance) {
        for (int i = 0; i < std::ssize(folds.All()); ++i) {
            const Folds::Fold& fold = folds.All()[i];
            _byOrders.try_emplace(Key(fold.orders), centre, distance).first->second.Add(fold.point, i);
        }
    }

    /// Whether a fold of these orders lies within the distance of the point.
    bool Holds(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
        const auto cells = _byOrders.find(Key(orders));
        return cells != _byOrders.end() && !cells->second.ForEachAround(point, [&](int index) {
            return !(_folds.All()[index].point.DistanceTo(point) <= _distance);
        });
    }

private:
    static std::array<int, 3> Key(const KIVMarshOrders& orders) { return {orders.x, orders.y, orders.z}; }

    const Folds& _folds;
    std::map<std::array<int, 3>, CellIndex> _byOrders;
    double _distance;
};

/// Per total order, the largest target of the caller's constraints, pinpoints and members, without the identity.
std::array<double, kHighestTotalOrder + 1> LargestTargets(std::span<const KIVRef<Pinpoints>> given,
                                                          const KIVMathMarshLoads& loads) {
    std::array<double, kHighestTotalOrder + 1> largest{};
    const auto visit = [&](const Pinpoints& array) {
        for (int i = 0; i < array.GetNbConstraints(); ++i)
            if (const Pinpoint* constraint = array.GetConstraint(i);
                constraint && constraint->Orders().IsWithin(Pinpoint::kMaxOrder)) {
                double& slot = largest[constraint->Orders().Total()];
                slot = std::max(slot, (constraint->Value() - constraint->IdentityValue()).Norm());
            }
    };
    for (const KIVRef<Pinpoints>& array : given) visit(*array);
    const auto visitMembers = [&](const auto& arrays) {
        for (const auto& array : arrays)
            for (int i = 0; i < array->GetNbConstraints(); ++i)
                if (const Pinpoints* members = array->GetMembers(i)) visit(*members);
    };
    visitMembers(loads.linearXYZ);
    visitMembers(loads.linearScalar);
    return largest;
}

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
/// holds the point. Elsewhere the miss is measured, and allowed what the values miss, scaled for the order. Where the
/// lower derivatives are pinned near the point, the f_k agree on them there up to a small and real difference, which
/// the weights carry into the blend: those constraints are allowed the direct solver's test of success on top, and a
/// pinpoint among them, or a linear constraint at one such point, passes when what the weights add is within that
/// test alone.
class Gauge {
public:
    using Largest = std::array<double, kHighestTotalOrder + 1>;

    /// `scale` maps the farthest constraint point to distance 1, as the sub-solvers' frames do; it may be 0. `near`
    /// finds the pins near a point, and `largest` holds the largest target of each order.
    Gauge(const KIVMathMarshFunction& result, const KIVPUMMarshGeometry& geometry, const Folds& folds,
          const Neighbourhood& near, const Largest& largest, double scale)
        : _result(result), _geometry(geometry), _folds(folds), _near(near), _largest(largest), _scale(scale) {}

    /// Whether F meets folds that share one point.
    bool Meets(std::span<const Folds::Fold> run) const {
        const KIVMathPoint& point = run.front().point;
        const auto isDerivative = [](const Folds::Fold& fold) { return fold.orders.Total() > 0; };
        if (std::none_of(run.begin(), run.end(), isDerivative) || _geometry.ProblemsContaining(point).size() <= 1)
            return true;
        // The folds of a point ask for the same lower orders, a value mostly: each is looked up once.
        std::vector<std::pair<KIVMarshOrders, bool>> pinned, near;
        const auto holds = [&](auto& known, const auto& pins, const KIVMarshOrders& lower) {
            for (const auto& [orders, held] : known)
                if (orders == lower) return held;
            return known.emplace_back(lower, pins.Holds(point, lower)).second;
        };
        std::vector<const Folds::Fold*> nearlyPinned;
        for (const Folds::Fold& fold : run) {
            if (!isDerivative(fold) ||
                AllLowerOrders(fold.orders, [&](const auto& lower) { return holds(pinned, _folds, lower); }))
                continue;
            if (fold.orders.IsWithin(Pinpoint::kMaxOrder) &&
                AllLowerOrders(fold.orders, [&](const auto& lower) { return holds(near, _near, lower); })) {
                nearlyPinned.push_back(&fold);
            } else if (!Meets(fold)) {
                return false;
            }
        }
        return nearlyPinned.empty() || MeetsNear(nearlyPinned);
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
    bool Meets(const Folds::Fold& fold) const {
        const std::optional<Deviation> deviation = Measure(fold.point, fold.orders, fold.target);
        return deviation && deviation->error.Norm() <= deviation->allowance; // false when not finite
    }

    /// The local solves meet a pinpoint by the direct solver's test, and what the weights add to their blend, which
    /// needs no derivative of the local functions of the pinpoint's own orders, passes if it is as small. Otherwise
    /// the whole miss is measured.
    bool MeetsNear(const std::vector<const Folds::Fold*>& near) const {
        std::vector<KIVPUMMarshGeometry::Meeting> meetings;
        for (const Folds::Fold* fold : near) meetings.push_back({fold->orders, fold->target});
        std::vector<KIVMathVector> blended(near.size());
        const bool isBlended = _geometry.BlendMeeting(near.front()->point, meetings, blended) == 0;
        for (std::size_t i = 0; i < near.size(); ++i) {
            const Folds::Fold& fold = *near[i];
            const double added = (blended[i] - fold.target).Norm();
            if (!(isBlended && added <= kSuccess * LargestTarget(fold.orders.Total())) && !Meets(fold)) return false;
        }
        return true;
    }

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

    bool HasLowerOrdersNear(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
        return orders.IsWithin(Pinpoint::kMaxOrder) &&
               AllLowerOrders(orders, [&](const KIVMarshOrders& lower) { return _near.Holds(point, lower); });
    }

    /// The direct solver compares each equation with its largest target, in its scaled frame: for order k, in the
    /// caller's units, the larger of the largest target of order k and the largest value target over R^k.
    double LargestTarget(int order) const { return std::max(_largest[order], _largest[0] * std::pow(_scale, order)); }

    /// Nothing when F cannot be evaluated there. A derivative of order k of a deformation that turns by its own size
    /// across the scaled width is about scale^(k - 1), which bounds the size of the terms from below.
    std::optional<Deviation> Measure(const KIVMathPoint& point, const KIVMarshOrders& orders,
                                     const KIVMathVector& target) const {
        KIVMathVector reached;
        if (kiv::EvaluateAt(_result, point.AsVector(), orders, reached) != 0) return std::nullopt;
        const int order = orders.Total();
        const double size = reached.Norm() + target.Norm() + std::pow(_scale, order - 1);
        const double success = HasLowerOrdersNear(point, orders) ? kSuccess * LargestTarget(order) : 0;
        return Deviation{reached - target,
                         kSlack * ValueAccuracy() * std::pow(_scale, order) + kRounding * size + success};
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
        if (const auto added = AddedByWeights(*members); added && MeetsEquations(*added, equations, coefficient))
            return true;
        std::vector<Deviation> terms(members->GetNbConstraints());
        for (int k = 0; k < std::ssize(terms); ++k) {
            const Pinpoint* member = members->GetConstraint(k);
            if (!member) continue;
            const std::optional<Deviation> term =
                Measure(member->PntConverted(), member->Orders(), member->Value() - member->IdentityValue());
            if (!term) return false;
            terms[k] = *term;
        }
        return MeetsEquations(terms, equations, coefficient);
    }

    template <class Coefficient>
    static bool MeetsEquations(const std::vector<Deviation>& terms, int equations, Coefficient coefficient) {
        for (int equation = 0; equation < equations; ++equation) {
            Deviation sum;
            for (int k = 0; k < std::ssize(terms); ++k) sum.Add(coefficient(equation, k), terms[k]);
            if (!(sum.error.Norm() <= sum.allowance)) return false;
        }
        return true;
    }

    /// Where the members lie at one point, each with its lower derivatives pinned near it, every domain there holds
    /// the whole constraint and its local solve meets it by the direct solver's test: per member, what the weights add
    /// to the local fits, allowed that test. Nothing elsewhere, or when the blend cannot be evaluated.
    std::optional<std::vector<Deviation>> AddedByWeights(const Pinpoints& members) const {
        std::vector<int> places;
        std::vector<KIVPUMMarshGeometry::Meeting> meetings;
        for (int k = 0; k < members.GetNbConstraints(); ++k) {
            const Pinpoint* member = members.GetConstraint(k);
            if (!member) continue;
            const KIVMathPoint point = member->PntConverted();
            if ((!places.empty() && !(point == members.GetConstraint(places.front())->PntConverted())) ||
                !HasLowerOrdersNear(point, member->Orders()))
                return std::nullopt;
            places.push_back(k);
            meetings.push_back({member->Orders(), member->Value() - member->IdentityValue()});
        }
        std::vector<KIVMathVector> blended(meetings.size());
        if (places.empty() ||
            _geometry.BlendMeeting(members.GetConstraint(places.front())->PntConverted(), meetings, blended) != 0)
            return std::nullopt;
        std::vector<Deviation> terms(members.GetNbConstraints());
        for (std::size_t i = 0; i < places.size(); ++i)
            terms[places[i]] = {blended[i] - meetings[i].target, kSuccess * LargestTarget(meetings[i].orders.Total())};
        return terms;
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
    const Neighbourhood& _near;
    Largest _largest;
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
    const double mergeDistance = std::max(tolerance, kMinMergeDistance) / frame;
    const Folds folds(given, _frozenCentre, mergeDistance);
    const Neighbourhood near(folds, _frozenCentre,
                             std::max(_frozenScale > 0 ? kNearby / _frozenScale : 0, mergeDistance));
    const Gauge gauge(*GetFunction(), *_geometry, folds, near, LargestTargets(given, loads), _frozenScale);
    const std::vector<Folds::Fold>& all = folds.All();
    for (auto first = all.begin(); first != all.end();) { // by runs of folds at one point
        const auto last =
            std::find_if(first, all.end(), [&](const Folds::Fold& fold) { return !(fold.point == first->point); });
        if (!gauge.Meets(std::span(first, last))) return false;
        first = last;
    }
    bool met = true;
    const auto check = [&](const auto& array, KIVMarshConstraintReference entry) {
        met = met && gauge.Meets(array, entry.index);
    };
    kiv::ForEachEntry(loads.linearXYZ, check);
    kiv::ForEachEntry(loads.linearScalar, check);
    return met;
}
