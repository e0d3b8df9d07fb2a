#include "HashedCells.h"
#include "KIVPUMMarshSolver.h"
#include "MarshCodes.h"
#include "MarshEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace {

using Pinpoint = KIVMathMarshPinpointConstraint;
using Pinpoints = KIVIMathMarshPPCArray;

constexpr double kSuccess = 1e-3;   // of the largest target near the constraint: the direct solver's test
constexpr double kRounding = 1e-12; // of the size of the terms and of the values that the weights carry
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
        bool alone = true; ///< no pinpoint of the solve's own joins it in a local solve
    };

    /// `distance` is in the caller's units. The cells are laid from the centre, within a few units of the points.
    /// `own` are the pinpoints that the solve added.
    Folds(std::span<const KIVRef<Pinpoints>> arrays, std::span<const KIVRef<Pinpoints>> own, const KIVMathPoint& centre,
          double distance)
        : _cells(centre, distance), _distance(distance) {
        for (const KIVRef<Pinpoints>& array : arrays)
            for (int i = 0; i < array->GetNbConstraints(); ++i)
                if (const Pinpoint* constraint = array->GetConstraint(i)) Add(*constraint);
        for (const KIVRef<Pinpoints>& array : own)
            for (int i = 0; i < array->GetNbConstraints(); ++i)
                if (const Pinpoint* constraint = array->GetConstraint(i))
                    if (const int twin = Find(constraint->PntConverted(), constraint->Orders()); twin >= 0)
                        _folds[twin].alone = false;
    }

    const std::vector<Fold>& All() const { return _folds; }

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

using PerOrder = std::array<double, kHighestTotalOrder + 1>;

/// How closely the last solve of a problem met its own equations: its residual, in its frame, whose scale maps the
/// caller's units to it. A problem never solved has no bound.
struct LocalFit {
    double residual = std::numeric_limits<double>::infinity();
    double scale = 1;
};

/// By problem id, from the sub-solvers, which keep their residual when they are cloned.
std::vector<LocalFit> LocalFits(const std::map<int, std::unique_ptr<KIVMathMarshSolver>>& solvers) {
    std::vector<LocalFit> fits(solvers.empty() ? 0 : solvers.rbegin()->first + 1);
    for (const auto& [id, solver] : solvers)
        if (id >= 0 && solver && solver->IsDone()) fits[id] = {solver->GetResidu(), solver->GetFunction()->GetScale()};
    return fits;
}

/// Per domain and total order k, the direct solver's measure of its targets in the units of that order: T_k, the
/// largest over the orders j of R^(j - k) times the largest target of order j among the constraints of the domain.
/// A value counts by its distance from the mean of the domain's values, so that a translation leaves T unchanged.
/// Apart from T, the largest of the domain's values itself, over R^k: the size of what its weights carry into a
/// derivative of order k, whose rounding a translation does change.
class Yardsticks {
public:
    /// `given` are the caller's pinpoint arrays, numbered as in the repartition; `scale` is 1 / R, or 0 when the
    /// constraints lie at one point, and then an order is measured by its own targets alone.
    Yardsticks(const KIVPUMMarshGeometry& geometry, const KIVPUMMarshRepartition& repartition,
               std::span<const KIVRef<Pinpoints>> given, const KIVMathMarshLoads& loads, double scale)
        : _byDomain(geometry.idComplement()), _carriedByDomain(_byDomain.size()) {
        std::vector<Tally> tallies(_byDomain.size());
        const auto forEachTarget = [&](auto visit) {
            for (int id = 0; id < std::ssize(tallies); ++id)
                for (const KIVMarshConstraintReference& reference : repartition.pinpoints[id])
                    if (reference.array <= std::ssize(given))
                        if (const Pinpoint* constraint = given[reference.array - 1]->GetConstraint(reference.index))
                            visit(tallies[id], *constraint);
            const auto visitMembers = [&](const auto& arrays) {
                for (const auto& array : arrays)
                    for (int i = 0; i < array->GetNbConstraints(); ++i)
                        if (const Pinpoints* members = array->GetMembers(i))
                            for (const int id : geometry.ProblemsContaining(*members))
                                for (int k = 0; k < members->GetNbConstraints(); ++k)
                                    if (const Pinpoint* member = members->GetConstraint(k)) visit(tallies[id], *member);
            };
            visitMembers(loads.linearXYZ);
            visitMembers(loads.linearScalar);
        };
        forEachTarget([](Tally& tally, const Pinpoint& constraint) {
            if (!constraint.Orders().IsWithin(Pinpoint::kMaxOrder)) return;
            const int order = constraint.Orders().Total();
            const KIVMathVector target = constraint.Value() - constraint.IdentityValue();
            if (order == 0) {
                tally.values += target;
                ++tally.valueCount;
            } else {
                tally.largest[order] = std::max(tally.largest[order], target.Norm());
            }
        });
        for (Tally& tally : tallies)
            if (tally.valueCount > 0) tally.values /= tally.valueCount;
        forEachTarget([](Tally& tally, const Pinpoint& constraint) {
            if (constraint.Orders() != KIVMarshOrders{}) return;
            const KIVMathVector target = constraint.Value() - constraint.IdentityValue();
            tally.largest[0] = std::max(tally.largest[0], (target - tally.values).Norm());
            tally.carried = std::max(tally.carried, target.Norm());
        });

        for (std::size_t id = 0; id < tallies.size(); ++id)
            for (int k = 1; k <= kHighestTotalOrder; ++k) {
                for (int j = 0; j <= kHighestTotalOrder; ++j)
                    if (j == k || scale > 0) // R^(j - k) = scale^(k - j)
                        _byDomain[id][k] = std::max(_byDomain[id][k], std::pow(scale, k - j) * tallies[id].largest[j]);
                _carriedByDomain[id][k] = std::pow(scale, k) * tallies[id].carried;
            }
    }

    /// T_k at a point that these domains hold: the largest of theirs.
    double At(std::span<const int> ids, int order) const { return LargestOf(_byDomain, ids, order); }

    /// The largest value of these domains over R^k.
    double CarriedAt(std::span<const int> ids, int order) const { return LargestOf(_carriedByDomain, ids, order); }

private:
    struct Tally {
        KIVMathVector values; ///< their sum, then their mean
        int valueCount = 0;
        PerOrder largest{};
        double carried = 0; ///< the largest value
    };

    static double LargestOf(const std::vector<PerOrder>& byDomain, std::span<const int> ids, int order) {
        double largest = 0;
        for (const int id : ids) largest = std::max(largest, byDomain[id][order]);
        return largest;
    }

    std::vector<PerOrder> _byDomain;
    std::vector<PerOrder> _carriedByDomain;
};

/// Measures the fitted function F = sum of w_k f_k against the caller's derivative constraints; values pass.
///
/// Where one domain alone holds the point, F is its local fit there, which its solve made meet the constraint. Where
/// several do, the derivatives of the weights enter F's derivative, times the lower derivatives of the local fits, and
/// F is held to the direct solver's test: a term of order k may miss by |coefficient| (1e-3 T_k + 1e-12 of its size
/// and of the values that the weights carry into it).
/// F's miss is what the weights add, which BlendMeeting gives from the lower derivatives alone, plus the weighted
/// misses of the local fits, each within its solve's residual. Only where that bound does not pass is F evaluated.
class Gauge {
public:
    /// `scale` is 1 / R, or 0. `fits` holds, per problem, the residual of its solve in its frame and the scale of
    /// that frame: a miss of order k in the caller's units is at most residual x scale^k per component.
    Gauge(const KIVMathMarshFunction& result, const KIVPUMMarshGeometry& geometry, const Yardsticks& yardsticks,
          std::span<const LocalFit> fits, double scale)
        : _result(result), _geometry(geometry), _yardsticks(yardsticks), _fits(fits), _scale(scale) {}

    /// Whether F meets the folds that share one point.
    bool Meets(std::span<const Folds::Fold> run) const {
        const KIVMathPoint& point = run.front().point;
        std::vector<const Folds::Fold*> derivatives;
        for (const Folds::Fold& fold : run)
            if (fold.orders.Total() > 0) derivatives.push_back(&fold);
        if (derivatives.empty()) return true;
        const std::vector<int> ids = _geometry.ProblemsContaining(point);
        if (ids.size() <= 1) return true;

        std::vector<KIVPUMMarshGeometry::Meeting> meetings;
        for (const Folds::Fold* fold : derivatives) meetings.push_back({fold->orders, fold->target});
        const std::optional<std::vector<Deviation>> added = WhatTheWeightsAdd(point, ids, meetings);
        for (std::size_t i = 0; i < derivatives.size(); ++i) {
            const Folds::Fold& fold = *derivatives[i];
            const int order = fold.orders.Total();
            // A local solve meets the mean of what it folds, which is the target where the caller's pin is alone.
            const bool bounded =
                added && fold.count == 1 && fold.alone &&
                (*added)[i].error.Norm() + kComponents * LocalMiss(ids, order) <= (*added)[i].allowance;
            if (bounded) continue;
            const std::optional<Deviation> deviation = Measure(point, fold.orders, fold.target, ids);
            if (!deviation || !(deviation->error.Norm() <= deviation->allowance)) return false; // NaN fails
        }
        return true;
    }

    bool Meets(const KIVIMathMarshLXYZCArray& array, int index) const {
        const KIVMathMxNMatrix* coefficients = array.GetCoefficients(index);
        return MeetsLinear(array.GetMembers(index), coefficients ? coefficients->GetNbRows() : 0, kComponents,
                           [&](int row, int k) { return coefficients->GetCoef(row, k); });
    }

    bool Meets(const KIVIMathMarshLSCArray& array, int index) const {
        const KIVMathVector* coefficients = array.GetCoefficients(index);
        const Pinpoints* members = array.GetMembers(index);
        const int count = members ? members->GetNbConstraints() : 0;
        return MeetsLinear(members, array.GetNbEquations(index), 1,
                           [&](int equation, int k) { return coefficients[equation * count + k]; });
    }

private:
    static inline const double kComponents = std::sqrt(3.0); // a vector within e in each component is within this e

    /// A derivative member of a linear constraint, and the domains that hold its point.
    struct Member {
        KIVMathPoint point;
        KIVMarshOrders orders;
        KIVMathVector target;
        std::vector<int> ids;
    };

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

    /// What a term of this order may miss by, near a point that these domains hold. A derivative of order k of a
    /// deformation that turns by its own size across the scaled width is about R^(1 - k), which bounds the size of the
    /// terms from below; the weights' derivatives, of about R^-k, carry the local fits' values into it, and their
    /// rounding with them.
    double Allowance(std::span<const int> ids, int order, double reached, const KIVMathVector& target) const {
        const double size = reached + target.Norm() + std::pow(_scale, order - 1) + _yardsticks.CarriedAt(ids, order);
        return kSuccess * _yardsticks.At(ids, order) + kRounding * size;
    }

    /// The largest miss of a local fit of these domains at a constraint of this order, per component.
    double LocalMiss(std::span<const int> ids, int order) const {
        double largest = 0;
        for (const int id : ids) {
            const LocalFit fit = id < std::ssize(_fits) ? _fits[id] : LocalFit{}; // never solved: unbounded
            largest = std::max(largest, fit.residual * std::pow(fit.scale, order));
        }
        return largest;
    }

    /// Per meeting at a point that these domains hold, what the weights add to the local fits' derivatives, which
    /// BlendMeeting gives from their lower derivatives alone, allowed the test without the size of what F reaches.
    /// Nothing when they cannot be blended there.
    std::optional<std::vector<Deviation>>
    WhatTheWeightsAdd(const KIVMathPoint& point, std::span<const int> ids,
                      std::span<const KIVPUMMarshGeometry::Meeting> meetings) const {
        std::vector<KIVMathVector> blended(meetings.size());
        if (_geometry.BlendMeeting(point, meetings, blended) != 0) return std::nullopt;
        std::vector<Deviation> deviations(meetings.size());
        for (std::size_t i = 0; i < meetings.size(); ++i)
            deviations[i] = {blended[i] - meetings[i].target,
                             Allowance(ids, meetings[i].orders.Total(), 0, meetings[i].target)};
        return deviations;
    }

    /// Nothing when F cannot be evaluated there.
    std::optional<Deviation> Measure(const KIVMathPoint& point, const KIVMarshOrders& orders,
                                     const KIVMathVector& target, std::span<const int> ids) const {
        KIVMathVector reached;
        if (kiv::EvaluateAt(_result, point.AsVector(), orders, reached) != 0) return std::nullopt;
        return Deviation{reached - target, Allowance(ids, orders.Total(), reached.Norm(), target)};
    }

    /// Whether each equation, the sum over the members of coefficient(equation, member) times the member's deviation,
    /// is met. Equations on values pass; the members of one constraint share one order. `components` bounds the norm
    /// of an equation's error by its largest component.
    template <class Coefficient>
    bool MeetsLinear(const Pinpoints* members, int equations, double components, Coefficient coefficient) const {
        if (!members) return true;
        std::vector<std::optional<Member>> terms(members->GetNbConstraints());
        const Member* first = nullptr;
        bool anyShared = false, atOnePoint = true;
        for (int k = 0; k < std::ssize(terms); ++k) {
            const Pinpoint* member = members->GetConstraint(k);
            if (!member || member->Orders().Total() == 0) continue;
            Member& term = terms[k].emplace(Member{member->PntConverted(), member->Orders(),
                                                   member->Value() - member->IdentityValue(),
                                                   _geometry.ProblemsContaining(member->PntConverted())});
            if (!first) first = &term;
            anyShared |= term.ids.size() > 1;
            atOnePoint &= term.point == first->point;
        }
        if (!anyShared) return true;
        if (atOnePoint && IsBounded(terms, *first, equations, components, coefficient)) return true;

        std::vector<Deviation> deviations(terms.size());
        for (std::size_t k = 0; k < terms.size(); ++k) {
            if (!terms[k]) continue;
            const std::optional<Deviation> deviation =
                Measure(terms[k]->point, terms[k]->orders, terms[k]->target, terms[k]->ids);
            if (!deviation) return false;
            deviations[k] = *deviation;
        }
        return MeetsEquations(deviations, equations, 0, coefficient);
    }

    /// At one point, every domain there holds the whole constraint, and meets each equation within its residual: per
    /// member, what the weights add to the local fits. `first` is the first member present.
    template <class Coefficient>
    bool IsBounded(const std::vector<std::optional<Member>>& terms, const Member& first, int equations,
                   double components, Coefficient coefficient) const {
        std::vector<KIVPUMMarshGeometry::Meeting> meetings;
        for (const auto& term : terms)
            if (term) meetings.push_back({term->orders, term->target});
        const std::optional<std::vector<Deviation>> added = WhatTheWeightsAdd(first.point, first.ids, meetings);
        if (!added) return false;
        std::vector<Deviation> deviations(terms.size());
        for (std::size_t k = 0, i = 0; k < terms.size(); ++k)
            if (terms[k]) deviations[k] = (*added)[i++];
        return MeetsEquations(deviations, equations, components * LocalMiss(first.ids, first.orders.Total()),
                              coefficient);
    }

    /// `localMiss` is what the local fits may miss an equation by, on top of the members' deviations.
    template <class Coefficient>
    static bool MeetsEquations(const std::vector<Deviation>& terms, int equations, double localMiss,
                               Coefficient coefficient) {
        for (int equation = 0; equation < equations; ++equation) {
            Deviation sum;
            for (int k = 0; k < std::ssize(terms); ++k) sum.Add(coefficient(equation, k), terms[k]);
            if (!(sum.error.Norm() + localMiss <= sum.allowance)) return false;
        }
        return true;
    }

    const KIVMathMarshFunction& _result;
    const KIVPUMMarshGeometry& _geometry;
    const Yardsticks& _yardsticks;
    std::span<const LocalFit> _fits;
    double _scale;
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
    const double mergeDistance = MergeDistance(tolerance, kernelScale) / frame; // as the sub-solvers
    const std::span<const KIVRef<Pinpoints>> own(loads.pinpoints.begin() + given.size(), loads.pinpoints.end());
    const Folds folds(given, own, _frozenCentre, mergeDistance);
    const Yardsticks yardsticks(*_geometry, _repartition, given, loads, _frozenScale);
    const std::vector<LocalFit> fits = LocalFits(_subSolvers);
    const Gauge gauge(*GetFunction(), *_geometry, yardsticks, fits, _frozenScale);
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
