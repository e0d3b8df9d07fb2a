#include "KIVPUMMarshSolver.h"
#include "MarshEvaluation.h"

#include <cmath>
#include <optional>

namespace {

using Pinpoint = KIVMathMarshPinpointConstraint;
using Pinpoints = KIVIMathMarshPPCArray;

constexpr double kAccuracy = 1e-7; // what the blend is sure to reach on values, relative to the size of their terms

/// How far the deformation is from what one equation asks, and the size of the equation's terms.
struct Deviation {
    KIVMathVector error; ///< a scalar equation keeps its error in x
    double scale = 0;

    void Add(double coefficient, const Deviation& term) {
        error += coefficient * term.error;
        scale += std::abs(coefficient) * term.scale;
    }
    void Add(const KIVMathVector& coefficient, const Deviation& term) {
        error.x += coefficient.Dot(term.error);
        scale += coefficient.Norm() * term.scale;
    }
    bool IsSmall() const { return error.Norm() <= kAccuracy * scale; } // false when not finite
};

bool IsDerivative(const Pinpoints& members) {
    for (int k = 0; k < members.GetNbConstraints(); ++k)
        if (const Pinpoint* member = members.GetConstraint(k)) return member->Orders().Total() > 0; // one order for all
    return false;
}

/// Measures the deformation p + pre(p) + F(p) of a result F against derivative constraints; values pass.
class Gauge {
public:
    /// `scale` maps the farthest constraint point to distance 1, as the sub-solvers' frames do; it may be 0.
    Gauge(const KIVMathMarshFunction& result, const KIVMathMarshFunction* preFunction, double scale)
        : _result(result), _preFunction(preFunction), _scale(scale) {}

    bool Meets(const Pinpoints& array, int index) const {
        const Pinpoint* constraint = array.GetConstraint(index);
        if (!constraint || constraint->Orders().Total() == 0) return true;
        const std::optional<Deviation> deviation = Measure(*constraint);
        return deviation && deviation->IsSmall();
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
    /// Nothing when the deformation cannot be evaluated there. A deformation that turns by its own size across the
    /// scaled width has derivatives of order k of about scale^(k - 1), which bounds the size from below.
    std::optional<Deviation> Measure(const Pinpoint& constraint) const {
        KIVMathVector value, known;
        if (kiv::EvaluateAt(_result, constraint.Pnt(), constraint.Orders(), value) != 0) return std::nullopt;
        if (_preFunction && kiv::EvaluateAt(*_preFunction, constraint.Pnt(), constraint.Orders(), known) != 0)
            return std::nullopt;
        const KIVMathVector reached = value + known + constraint.IdentityValue();
        const double least = std::pow(_scale, constraint.Orders().Total() - 1);
        return Deviation{reached - constraint.Value(), reached.Norm() + constraint.Value().Norm() + least};
    }

    /// Whether each equation, the sum over the members of coefficient(equation, member) times the member's deviation,
    /// is met. Equations on values pass.
    template <class Coefficient>
    bool MeetsLinear(const Pinpoints* members, int equations, Coefficient coefficient) const {
        if (!members || !IsDerivative(*members)) return true;
        const std::optional<std::vector<Deviation>> terms = Measure(*members);
        if (!terms) return false;
        for (int equation = 0; equation < equations; ++equation) {
            Deviation sum;
            for (int k = 0; k < std::ssize(*terms); ++k) sum.Add(coefficient(equation, k), (*terms)[k]);
            if (!sum.IsSmall()) return false;
        }
        return true;
    }

    /// Those of the members, in order; nothing for a member that is not set.
    std::optional<std::vector<Deviation>> Measure(const Pinpoints& members) const {
        std::vector<Deviation> terms(members.GetNbConstraints());
        for (int k = 0; k < members.GetNbConstraints(); ++k) {
            const Pinpoint* member = members.GetConstraint(k);
            if (!member) continue;
            const std::optional<Deviation> term = Measure(*member);
            if (!term) return std::nullopt;
            terms[k] = *term;
        }
        return terms;
    }

    const KIVMathMarshFunction& _result;
    const KIVMathMarshFunction* _preFunction;
    double _scale;
};

} // namespace

/// The derivative of the blend also carries the derivatives of the weights times the sub-functions, which no local
/// solve sees: it meets a derivative constraint where the value and the lower derivatives are pinned too, and may miss
/// it elsewhere. So each derivative constraint that was loaded is measured on the result.
bool KIVPUMMarshSolver::MeetsDerivativeConstraints() const {
    const Gauge gauge(*GetFunction(), UsesPreFunction() ? _preFunction.Get() : nullptr, _frozenScale);
    bool met = true;
    const auto check = [&](const auto& array, KIVMarshConstraintReference entry) {
        met = met && gauge.Meets(array, entry.index);
    };
    // Not the arrays that the solve appended: those that stand in for a linear constraint count through it.
    const std::vector<KIVRef<Pinpoints>> loaded(_loads.pinpoints.begin(), _loads.pinpoints.end() - _ownArrayCount);
    kiv::ForEachEntry(loaded, check);
    kiv::ForEachEntry(_loads.linearXYZ, check);
    kiv::ForEachEntry(_loads.linearScalar, check);
    return met;
}
