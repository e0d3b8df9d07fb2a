#pragma once

#include "Errors.h"
#include "KIVMathMarshExternFunction.h"
#include "KIVMathMarshSolverFactories.h"
#include "KIVRef.h"
#include "PointClouds.h"

#include <functional>
#include <memory>
#include <span>

namespace support {

using Displacement = std::function<KIVMathVector(const KIVMathPoint&)>;
using PinpointArray = KIVRef<KIVIMathMarshPPCArray>;

/// A smooth scalar field: 0.1 sin 3x cos 2y + 0.05 z^2.
inline double Ripple(const KIVMathPoint& p) {
    return 0.1 * std::sin(3 * p.x) * std::cos(2 * p.y) + 0.05 * p.z * p.z;
}

/// A smooth displacement with three different components.
inline KIVMathVector Ripples(const KIVMathPoint& p) {
    return {Ripple(p), Ripple({p.y, p.z, p.x}), Ripple({p.z, p.x, p.y})};
}

/// A kernel of the caller's: r^3, whose interpolant does not change with the scale of the points.
class Cubic : public KIVMathMarshExternFunction {
public:
    int GetOrder() const override { return 2; }
    void EvaluateRadial(double squaredRadius, int highest, double* values) const override {
        double factor = 1;
        for (int n = 0; n <= highest; ++n) {
            const double power = 1.5 - n;
            values[n] = power < 0 && squaredRadius == 0 ? 0 : factor * std::pow(squaredRadius, power);
            factor *= 2 * power;
        }
    }
};

inline PinpointArray Pinpoints(const std::vector<KIVMathMarshPinpointConstraint>& constraints) {
    const auto array = PinpointArray::Adopt(CreateMarshPPCArray(static_cast<int>(constraints.size())));
    for (int i = 0; i < array->GetNbConstraints(); ++i) array->SetConstraint(i, constraints[i]);
    return array;
}

/// Asks each point to move by the displacement there.
inline PinpointArray Pinpoints(std::span<const KIVMathPoint> points, const Displacement& displacement) {
    const auto array = PinpointArray::Adopt(CreateMarshPPCArray(static_cast<int>(points.size())));
    for (int i = 0; i < array->GetNbConstraints(); ++i)
        array->SetConstraint(i, {points[i], points[i] + displacement(points[i])});
    return array;
}

/// A direct solver with the array, if any, loaded.
inline std::unique_ptr<KIVMathMarshSolver> DirectSolver(const PinpointArray& array = {}) {
    std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolver(nullptr, nullptr));
    solver->Load(array.Get());
    return solver;
}

/// A value or a derivative of the function; NaN when that is null or fails, so that any bound on the result fails.
inline KIVMathVector ValueAt(const KIVMathMarshFunction* function, const KIVMathPoint& point,
                             const KIVMarshOrders& orders = {}) {
    KIVMathVector value;
    const bool found = function && (orders.Total() == 0 ? function->Evaluate(point, value)
                                                        : function->EvaluateDerivative(point, orders.x, orders.y,
                                                                                       orders.z, value)) == 0;
    return found ? value : KIVMathVector(1, 1, 1) * std::nan("");
}

/// The largest distance, over the points, between the function and the displacement.
inline double MaxError(const KIVMathMarshFunction* function, std::span<const KIVMathPoint> points,
                       const Displacement& expected) {
    double worst = 0;
    for (const KIVMathPoint& point : points) worst = Worst(worst, (ValueAt(function, point) - expected(point)).Norm());
    return worst;
}

inline double MaxError(const KIVMathMarshFunction* function, std::span<const KIVMathPoint> points,
                       const KIVMathMarshFunction* expected) {
    return MaxError(function, points, [=](const KIVMathPoint& point) { return ValueAt(expected, point); });
}

} // namespace support
