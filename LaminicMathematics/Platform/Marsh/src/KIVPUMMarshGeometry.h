#pragma once

#include "KIVMathMarshLoads.h"
#include "KIVMathMarshSolvingFunction.h"
#include "KIVPUMMarshDomains.h"

#include <array>
#include <span>

/// A pinpoint, or a linear constraint, among the arrays of its kind.
struct KIVMarshConstraintReference {
    int array; ///< from 1
    int index; ///< from 0

    bool operator==(const KIVMarshConstraintReference&) const = default;
};

namespace kiv {

/// Calls visit(array, reference) for every entry, set or not, of a list of constraint arrays.
template <class Array, class Visit>
void ForEachEntry(const std::vector<KIVRef<Array>>& arrays, Visit visit) {
    for (int number = 1; number <= std::ssize(arrays); ++number)
        for (int index = 0; index < arrays[number - 1]->GetNbConstraints(); ++index)
            visit(*arrays[number - 1], KIVMarshConstraintReference{number, index});
}

/// Where a constraint is, in a form that sorts by x, then y, then z.
using Place = std::array<double, 3>;
inline Place PlaceOf(const KIVMathMarshPinpointConstraint& constraint) {
    return {constraint.Pnt().x, constraint.Pnt().y, constraint.Pnt().z};
}

} // namespace kiv

/// For each problem, the constraints of each kind that it must meet, in increasing order.
struct KIVPUMMarshRepartition {
    using Map = std::vector<std::vector<KIVMarshConstraintReference>>;

    Map pinpoints;
    Map linearXYZ;
    Map linearScalar;
};

/// A partition of unity, and the functions that it blends: F = sum over the problems k of w_k f_k.
///
/// The problems are numbered from 0: one per domain, then the complement, if any. That one has weight 0 around the
/// constraints and 1 far from them; without it, F fades to 0 there instead. The weights are C2. The count starts at 0,
/// and the const operations are re-entrant.
class KIVPUMMarshGeometry final : public KIVRefCounted {
public:
    /// A lone domain leaves no room for a complement.
    KIVPUMMarshGeometry(KIVPUMMarshDomains domains, bool complement);

    std::vector<int> problemsId() const;
    bool hasComplement() const { return _hasComplement; }
    int idComplement() const { return _domains.Size(); }
    /// The domains, never the complement, whose weight is positive at the point, in increasing order.
    std::vector<int> ProblemsContaining(const KIVMathPoint& point) const { return _domains.Containing(point); }
    /// Those that contain any of the constraints.
    std::vector<int> ProblemsContaining(const KIVIMathMarshPPCArray& constraints) const;

    /// A pinpoint goes to every domain that contains it, and a linear constraint to every one that contains any of its
    /// members, along with the pinpoints at those members. The complement gets a few hundred well-spread values at
    /// most.
    KIVPUMMarshRepartition getConstraintsRepartition(const KIVMathMarshLoads& loads) const;

    /// Pinpoints on the outer rim that make the domains there agree with the complement. Null when that has no
    /// function.
    KIVRef<KIVIMathMarshPPCArray> generateBorderConstraints() const;

    /// Takes a reference on the function of a solve, which no solver changes afterwards. A problem without one gives 0.
    void setSubFunction(int id, const KIVMathMarshSolvingFunction* function) { _functions.at(id) = function; }

    double EvaluateSubWeight(int id, const KIVMathPoint& point) const;
    /// Unweighted, and valid outside the domain too.
    int EvaluateSubFunctionDeriv(int id, const KIVMathPoint& point, const KIVMarshOrders& orders,
                                 KIVMathVector& value) const;
    /// A derivative of F. Returns 0, or the code of a sub-function.
    int Blend(const KIVMathPoint& point, const KIVMarshOrders& orders, KIVMathVector& value) const;

    /// A derivative of the functions, and its target.
    struct Meeting {
        KIVMarshOrders orders;
        KIVMathVector target;
    };
    /// For each meeting, the derivative of F at the point that the domains there would give if their own functions
    /// met the target exactly, as a local solve makes them meet a pinpoint that its domain holds; the complement keeps
    /// its own. Its difference from the target is what the derivatives of the weights, and the complement, add to
    /// what the local solves miss. Each derivative of a function is evaluated once for all. Returns 0, or the code of a
    /// sub-function.
    int BlendMeeting(const KIVMathPoint& point, std::span<const Meeting> meetings,
                     std::span<KIVMathVector> values) const;
    /// That of the sub-functions.
    double GetScale() const;

    /// Draws the edges of the domains.
    void Display(KIVMathDebugFactory& factory) const;
    void displayStats() const;

private:
    double Bump(int id, const KIVMathPoint& point, const KIVMarshOrders& orders) const;

    KIVPUMMarshDomains _domains;
    bool _hasComplement;
    std::vector<KIVRef<const KIVMathMarshSolvingFunction>> _functions; // the last is the outer space's, in any case
};

/// Splits the box, grown to hold the points, into domains of about `pointsPerBox` points before the covering widens
/// them. They end within `radius` of it. Null without points, or for one that is not finite, for fewer than one point
/// per box, or for another `kind` than 1 (boxes).
KIVRef<KIVPUMMarshGeometry> CreateKIVPUMMarshGeometry(double pointsPerBox, double covering,
                                                      std::vector<KIVMathPoint> points, KIVMathBox box, bool complement,
                                                      short kind, double radius);
