#pragma once

#include "KIVPUMMarshGeometry.h"

/// The blend of the sub-functions of a partition of unity. It has no record.
class KIVPUMMarshFunction final : public KIVMathMarshSolvingFunction {
public:
    /// The geometry must not change any more: clones share it.
    explicit KIVPUMMarshFunction(const KIVPUMMarshGeometry* geometry) : _geometry(geometry) {}

    using KIVMathMarshFunction::Evaluate;
    using KIVMathMarshFunction::EvaluateDerivative;

    unsigned char IsAKindOf(const char* className) const override;
    void Init() override { _geometry = {}; }
    int Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const override;
    int Evaluate(const KIVMathVector& point, KIVMathVector& value) const override;
    int EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz, KIVMathVector& value) const override;
    double GetScale() const override { return _geometry ? _geometry->GetScale() : 1; }

private:
    KIVRef<const KIVPUMMarshGeometry> _geometry;
};
