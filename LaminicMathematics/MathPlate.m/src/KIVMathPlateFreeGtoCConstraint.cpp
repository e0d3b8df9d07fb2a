/*
 * Turns the derivatives of a surface and its target at one parameter point into plate constraints.
 * The G2 and G3 constructors take their fixed vector constraints from a KIVMathPlateGtoCConstraint
 * one order lower, then add the highest order as gaps between target and surface. SetFreeOrder
 * stores those gaps with the target normal, and CreateScalars later pairs each gap with that
 * normal.
 */
#include "KIVMathPlateFreeGtoCConstraint.h"

#include "KIVMathPlateLinearScalarConstraint.h"

using Defect = KIVMathPlateContact::Defect;

KIVMathPlateFreeGtoCConstraint::KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                               const KIVMathPlateD1& d1T)
    : _uv(uv) {
    const KIVMathPlateContact contact(d1S, d1T, nullptr);
    // The target's tangents have no component along its normal, so it is enough to cancel that of
    // the surface tangents: the gaps are the negated tangents.
    if (contact.GetDefect() != Defect::TargetNormal) SetFreeOrder(contact, {-d1S.DU(), -d1S.DV()}, 1);
}

KIVMathPlateFreeGtoCConstraint::KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                               const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                                               const KIVMathPlateD2& d2T, double weight)
    : _uv(uv) {
    const KIVMathPlateGtoCConstraint g1(uv, d1S, d1T, nullptr);
    if (!SetFixedOrders(g1, weight)) return;
    // Without second derivatives the fixed G1 part stands alone. The weight scales the gap: for a
    // gap of 4 along the normal, 0.5 asks the displacement for 2, and 1 closes the gap.
    if (const auto w = g1.Contact().SecondDerivatives(d2T))
        SetFreeOrder(g1.Contact(), {w->DUU() - d2S.DUU(), w->DUV() - d2S.DUV(), w->DVV() - d2S.DVV()}, weight);
}

KIVMathPlateFreeGtoCConstraint::KIVMathPlateFreeGtoCConstraint(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                               const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                                               const KIVMathPlateD2& d2T, const KIVMathPlateD3& d3S,
                                                               const KIVMathPlateD3& d3T, double weight)
    : _uv(uv) {
    const KIVMathPlateGtoCConstraint g2(uv, d1S, d1T, d2S, d2T, nullptr, nullptr);
    if (!SetFixedOrders(g2, weight)) return;
    if (const auto w = g2.Contact().ThirdDerivatives(d2S, d2T, d3T))
        SetFreeOrder(g2.Contact(),
                     {w->DUUU() - d3S.DUUU(), w->DUUV() - d3S.DUUV(), w->DUVV() - d3S.DUVV(), w->DVVV() - d3S.DVVV()},
                     weight);
}

bool KIVMathPlateFreeGtoCConstraint::SetFixedOrders(const KIVMathPlateGtoCConstraint& conversion, double weight) {
    const Defect defect = conversion.Contact().GetDefect();
    const KIVMathPlateD1& d1S = conversion.SurfaceTangents();
    // Free G1 takes only the normal from the contact, so it can stand in for the failed
    // conversion. Its weight is 1 because tangent gaps are not scaled.
    if (defect == Defect::Cosine || (defect == Defect::SurfaceNormal && weight == 1))
        SetFreeOrder(conversion.Contact(), {-d1S.DU(), -d1S.DV()}, 1);
    // Empty on any defect, since the conversion then stops before adding pinpoints; fixed
    // constraints and the fallback therefore never mix.
    _fixed = conversion.Pinpoints();
    return defect == Defect::None;
}

void KIVMathPlateFreeGtoCConstraint::SetFreeOrder(const KIVMathPlateContact& contact,
                                                  std::initializer_list<KIVMathVector> gaps, double weight) {
    _normal = KIVMathPoint(contact.TargetNormal());
    // The number of gaps sets the total order: three gaps give (2,0), (1,1), (0,2).
    int idu = static_cast<int>(gaps.size()) - 1, idv = 0;
    for (const KIVMathVector& gap : gaps) _free.emplace_back(_uv, weight * gap, idu--, idv++);
}

KIVIMathPlatePPCArray* KIVMathPlateFreeGtoCConstraint::CreatePinpoints() const {
    return kiv::HandOutPlateArray([&] { return kiv::NewPinpointArray(_fixed); });
}

KIVIMathPlateLScalarCArray* KIVMathPlateFreeGtoCConstraint::CreateScalars() const {
    return kiv::HandOutPlateArray([&] {
        const int count = static_cast<int>(_free.size());
        const auto array = KIVRef<KIVIMathPlateLScalarCArray>::Adopt(CreateLScalarCArray(count));
        // A null array skips the loop and is returned as null.
        for (int i = 0; array && i < count; ++i) {
            const KIVMathPlateLinearScalarConstraint element(_free[i], _normal);
            array->SetConstraint(i, element.GetPPCs(), *element.GetCoefficients());
        }
        return array;
    });
}
