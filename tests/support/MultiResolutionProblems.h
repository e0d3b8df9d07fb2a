#pragma once

#include "KIVApproxMarshMultiRes.h"
#include "MarshProblems.h"

namespace support {

using ScalarField = std::function<double(const KIVMathPoint&)>;

/// A copy from new[], as SetData takes it over; null for no items.
template <class T>
T* NewCopy(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    T* copy = new T[items.size()];
    std::copy(items.begin(), items.end(), copy);
    return copy;
}

/// The displacement that carries the field in x.
inline Displacement AlongX(ScalarField field) {
    return [field = std::move(field)](const KIVMathPoint& p) { return KIVMathVector(field(p), 0, 0); };
}

/// A multi-resolution operator that is ready to fit the field at the points.
inline std::unique_ptr<KIVApproxMarshMultiRes>
Approximation(const std::vector<KIVMathPoint>& points, const ScalarField& field, double radius, double tolerance,
              const std::vector<KIVMathStructuralConstraint>& constraints = {}, int mandatoryCount = 0) {
    std::vector<KIVMathPoint> targets = points;
    for (KIVMathPoint& target : targets) target.x += field(target);
    std::unique_ptr<KIVApproxMarshMultiRes> fit(KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(0));
    fit->SetData(NewCopy(points), NewCopy(targets), static_cast<int>(points.size()), radius, 0, NewCopy(constraints),
                 static_cast<int>(constraints.size()), mandatoryCount);
    fit->SetTolAbsolute(tolerance);
    return fit;
}

} // namespace support
