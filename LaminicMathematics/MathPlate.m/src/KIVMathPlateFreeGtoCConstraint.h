#pragma once

#include "KIVIMathPlateLScalarCArray.h"
#include "KIVMathPlateGtoCConstraint.h"

/// G1, G2 or G3 continuity in free form: the lower orders are fixed as vectors, the highest only along the normal of
/// the target. Degenerate geometry gives fewer constraints.
class KIVMathPlateFreeGtoCConstraint {
public:
    KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T);
    KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                   const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T, double weight);
    KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                   const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T, const KIVMathPlateD3& d3S,
                                   const KIVMathPlateD3& d3T, double weight);

    bool HasScalars() const { return !_free.empty(); }
    bool IsFinite() const { return kiv::AreFinite(_fixed) && kiv::AreFinite(_free); }

    /// New arrays for the caller; null when they would be empty or memory runs out.
    KIVIMathPlatePPCArray* CreatePinpoints() const;
    KIVIMathPlateLScalarCArray* CreateScalars() const;

private:
    /// False, after falling back on free G1 where that has a sense, when the conversion has no contact to build on.
    bool SetFixedOrders(const KIVMathPlateGtoCConstraint& conversion, double weight);
    /// `gaps` are those of the derivatives of one total order, by increasing order in v.
    void SetFreeOrder(const KIVMathPlateContact& contact, std::initializer_list<KIVMathVector> gaps, double weight);

    KIVMathPoint2D _uv;
    KIVMathPoint _normal;
    kiv::PlatePinpoints _fixed;
    kiv::PlatePinpoints _free; // each holds only along the normal
};
