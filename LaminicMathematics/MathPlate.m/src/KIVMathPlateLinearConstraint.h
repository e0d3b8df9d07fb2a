#pragma once

#include "KIVIMathPlatePPCArrayImp.h"

#include <optional>

/// Equations that combine pinpoint constraints: a reference on their array, and one row of coefficients for each.
template <class Coefficients>
class KIVMathPlateLinearConstraint {
public:
    KIVMathPlateLinearConstraint() = default;
    KIVMathPlateLinearConstraint(KIVRef<KIVIMathPlatePPCArray> ppcs, Coefficients coefficients)
        : _ppcs(std::move(ppcs)), _coefficients(std::move(coefficients)) {}

    KIVIMathPlatePPCArray* GetPPCs() const { return _ppcs.Get(); }
    Coefficients* GetCoefficients() { return _coefficients ? &*_coefficients : nullptr; }
    const Coefficients* GetCoefficients() const { return _coefficients ? &*_coefficients : nullptr; }

private:
    KIVRef<KIVIMathPlatePPCArray> _ppcs;
    std::optional<Coefficients> _coefficients;
};
