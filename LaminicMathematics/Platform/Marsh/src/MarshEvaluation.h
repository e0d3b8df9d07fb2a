#pragma once

#include "KIVMathMarshFunction.h"
#include "KIVMathMarshPinpointConstraint.h"

namespace kiv {

/// No Marsh function gives a derivative of a higher total order.
constexpr int kMaxEvaluationOrder = 12;

constexpr bool CanEvaluate(const KIVMarshOrders& orders) {
    return orders.IsWithin(kMaxEvaluationOrder) && orders.Total() <= kMaxEvaluationOrder;
}

/// A value or a derivative. A value goes through Evaluate, which may be all that a caller's function offers.
inline int EvaluateAt(const KIVMathMarshFunction& function, const KIVMathVector& point, const KIVMarshOrders& orders,
                      KIVMathVector& value) {
    return orders == KIVMarshOrders{} ? function.Evaluate(point, value)
                                      : function.EvaluateDerivative(point, orders.x, orders.y, orders.z, value);
}

} // namespace kiv
