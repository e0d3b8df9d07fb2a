/*
 * Presents a finished partition-of-unity blend as an ordinary solving function. Each evaluation
 * passes through EvaluateDerivative, which checks the state, the orders and the point before the
 * geometry's Blend does the work.
 */
#include "KIVPUMMarshFunction.h"

#include "MarshCodes.h"
#include "MarshEvaluation.h"

#include <new>

unsigned char KIVPUMMarshFunction::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVPUMMarshFunction"}) || KIVMathMarshSolvingFunction::IsAKindOf(className);
}

// The copy refers to the same geometry, so cloning costs no solve. A failed allocation leaves the
// copy null and is reported.
int KIVPUMMarshFunction::Clone(KIVMathMarshFunction*& copy, unsigned char /*withPreFunction*/) const {
    copy = new (std::nothrow) KIVPUMMarshFunction(*this);
    return copy ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVPUMMarshFunction::Evaluate(const KIVMathVector& point, KIVMathVector& value) const {
    return EvaluateDerivative(point, 0, 0, 0, value);
}

int KIVPUMMarshFunction::EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz,
                                            KIVMathVector& value) const {
    const KIVMathPoint place(point); // the caller's value may be its point
    const KIVMarshOrders orders{idx, idy, idz};
    value = {};
    if (!_geometry) return kiv::kWrongState;
    if (!kiv::CanEvaluate(orders)) return kiv::kNotSupported;
    if (!place.IsFinite()) return kiv::kFailure;
    if (const int code = _geometry->Blend(place, orders, value)) return code;
    // Blend can succeed and still overflow, so a result that is not finite becomes a failure.
    return value.IsFinite() ? 0 : kiv::kFailure;
}
