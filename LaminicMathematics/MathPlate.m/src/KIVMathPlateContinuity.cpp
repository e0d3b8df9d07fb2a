/*
 * Builds the solver's constraints for tangent and curvature continuity between a surface and its
 * target, and hands them to the caller as arrays. Each entry point forms a conversion from the
 * derivatives, checks that it is finite and then turns its constraints into arrays. The pinpoint
 * and transverse forms also check the tolerances and can fill a caller's buffer through
 * KIVMathPlateFE_GTCConstraint, while the free forms add scalar constraints. Failure shows as a
 * null array, or as kiv::kFailure from the functions that return an int.
 */
#include "KIVMathPlateContinuity.h"

#include "KIVIMathPlateLXYZCArrayImp.h"
#include "KIVMathPlateFE_GTCConstraint.h"
#include "KIVMathPlateFreeGtoCConstraint.h"
#include "KIVZMDOutput.h"

namespace {

using Conversion = KIVMathPlateGtoCConstraint;

// Tracing a defect does not stop the construction: whether an array is made depends on the
// conversion's Count() and IsFinite().
void TraceDefect(KIVMathPlateContact::Defect defect) {
    using Defect = KIVMathPlateContact::Defect;
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    switch (defect) {
    case Defect::None: break;
    case Defect::TargetNormal: out << "KIVMathPlateGtoCConstraint: normale is NULL\n"; break;
    case Defect::SurfaceNormal: out << "KIVMathPlateGtoCConstraint: normaleS is NULL\n"; break;
    case Defect::ProjectedNormal: out << "KIVMathPlateGtoCConstraint: nSP is NULL\n"; break;
    case Defect::Cosine: out << "KIVMathPlateGtoCConstraint: cos_normales is NULL\n"; break;
    }
}

/// Whether an angle and a curvature give tolerances: neither may be negative or NaN.
bool AreTolerances(double tolG1, double tolG2) {
    return KIVMathPlateTangentSlack::IsAngle(tolG1) && tolG2 >= 0;
}

KIVIMathPlatePPCArray* CreatePinpointForm(const Conversion& conversion, double tolG1, double tolG2, double* tolerances,
                                          bool refined) {
    // A refusal here leaves `tolerances` untouched, and so does a null array below. On success the
    // buffer needs room for Count() values, a number that depends on the conversion.
    if (conversion.Count() == 0 || !conversion.IsFinite() || !AreTolerances(tolG1, tolG2)) return nullptr;
    auto* const array = kiv::HandOutPlateArray([&] { return kiv::NewPinpointArray(conversion.Pinpoints()); });
    if (array && tolerances)
        KIVMathPlateFE_GTCConstraint(conversion, tolG1, tolG2, refined).GetTolerances(tolerances, conversion.Count());
    return array;
}

/// a^2 F_uu + 2 a b F_uv + b^2 F_vv, with (a, b) the transverse coordinates.
KIVRef<KIVIMathPlateLXYZCArrayImp> NewTransverseConstraint(const Conversion& conversion) {
    const auto [a, b] = conversion.TransverseCoordinates();
    KIVMathMxNFullMatrix row(1, 3, 0.0);
    // The coefficients must keep the order of the second-order pinpoints: uu, uv, vv. Transverse
    // coordinates (1, 2) give the row 1, 4, 4.
    row.SetCoef(0, 0, a * a);
    row.SetCoef(0, 1, 2 * a * b);
    row.SetCoef(0, 2, b * b);
    // Skips the first kG1Count pinpoints, which constrain the tangents, so that the row applies to
    // the second derivatives alone.
    const auto secondOrder = kiv::NewPinpointArray(std::span(conversion.Pinpoints()).subspan(Conversion::kG1Count));
    const auto array = kiv::NewPlateArray<KIVIMathPlateLXYZCArrayImp>(1);
    array->SetConstraint(0, secondOrder.Get(), row);
    return array;
}

template <class Array>
void ReleaseAndClear(Array*& array) {
    // The caller's pointer is already null when Release runs, so it cannot be left pointing at a
    // deleted array.
    if (array) std::exchange(array, nullptr)->Release();
}

int HandOut(const KIVMathPlateFreeGtoCConstraint& conversion, KIVIMathPlatePPCArray*& ppcs,
            KIVIMathPlateLScalarCArray*& lscs) {
    // A conversion that is not finite sets both results to null. What the pointers held before is
    // overwritten without a Release, unlike in CreateTransverseConstraints.
    const bool isFinite = conversion.IsFinite();
    ppcs = isFinite ? conversion.CreatePinpoints() : nullptr;
    lscs = isFinite ? conversion.CreateScalars() : nullptr;
    return isFinite ? 0 : kiv::kFailure;
}

} // namespace

KIVIMathPlatePPCArray* CreatePPCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                      const KIVMathVector* direction, const double& tolG1, double* tolerances,
                                      unsigned char refined) {
    const Conversion conversion(uv, d1S, d1T, direction);
    TraceDefect(conversion.Contact().GetDefect());
    // There is no curvature tolerance here, so tolG1 takes its place in the check. With fewer than
    // kG2Count constraints, the tolerance rules return before they use it.
    return CreatePinpointForm(conversion, tolG1, tolG1, tolerances, refined);
}

KIVIMathPlatePPCArray* CreatePPCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T,
                                      const KIVMathPlateD2& d2S, const KIVMathPlateD2& d2T,
                                      const KIVMathVector* direction, const double& tolG1, const double& tolG2,
                                      double* tolerances, unsigned char refined) {
    return CreatePinpointForm({uv, d1S, d1T, d2S, d2T, direction, nullptr}, tolG1, tolG2, tolerances, refined);
}

int CreateTransverseConstraints(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLXYZCArray*& lxyz, const KIVMathPoint2D& uv,
                                const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                                const KIVMathPlateD2& d2T, const KIVMathVector& transverse, double tolG1, double tolG2,
                                double* tolerances, double tolG1Floor, int mode, const KIVMathVector* direction) {
    const std::array initialTolerances{tolG1, tolG1, tolG2};
    // Clearing the outputs and writing the plain tolerances come before any test, so a return of
    // kFailure leaves null arrays and {tolG1, tolG1, tolG2}.
    ReleaseAndClear(ppcs);
    ReleaseAndClear(lxyz);
    if (tolerances) std::ranges::copy(initialTolerances, tolerances);

    try {
        const Conversion conversion(uv, d1S, d1T, d2S, d2T, direction, &transverse);
        if (conversion.Count() != Conversion::kG2Count || !conversion.IsFinite() || !AreTolerances(tolG1, tolG2))
            return kiv::kFailure;
        auto firstOrder = kiv::NewPinpointArray(std::span(conversion.Pinpoints()).first(Conversion::kG1Count));
        auto secondOrder = NewTransverseConstraint(conversion);
        if (tolerances)
            KIVMathPlateFE_GTCConstraint(conversion, tolG1, tolG2, transverse, tolG1Floor, mode)
                .GetTolerances(tolerances, initialTolerances.size());
        // Both arrays stay in local references until the tolerances are done too. A failed
        // allocation therefore never hands out one array without the other; Detach then passes the
        // references to the caller.
        ppcs = firstOrder.Detach();
        lxyz = secondOrder.Detach();
        return 0;
    } catch (const std::bad_alloc&) {
        return kiv::kFailure;
    }
}

KIVIMathPlateLScalarCArray* CreateFreeGToCCArray(const KIVMathPoint2D& uv, const KIVMathPlateD1& d1S,
                                                 const KIVMathPlateD1& d1T, const double& tolG1, double* tolerances,
                                                 double, int) {
    if (!KIVMathPlateTangentSlack::IsAngle(tolG1)) return nullptr;
    if (tolerances) {
        // Each is divided by its own tangent, unlike those of the pinpoint form.
        constexpr double kMinLength = 1e-5;
        // Dividing by one tangent's length leaves half the angle times the other tangent's part at
        // right angles to it. For perpendicular tangents of lengths 2 and 4 and tolG1 = 0.01, the
        // area is 0.04 and the tolerances are 0.02 and 0.01.
        const double area = 0.5 * tolG1 * d1S.DU().Cross(d1S.DV()).Norm();
        tolerances[0] = area / std::max(kMinLength, d1S.DU().Norm());
        tolerances[1] = area / std::max(kMinLength, d1S.DV().Norm());
    }
    // The tolerances are already written at this point, so filled values do not mean success; the
    // returned pointer does.
    const KIVMathPlateFreeGtoCConstraint conversion(uv, d1S, d1T);
    return conversion.HasScalars() && conversion.IsFinite() ? conversion.CreateScalars() : nullptr;
}

int CreateFreeGToCCArray(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLScalarCArray*& lscs, const KIVMathPoint2D& uv,
                         const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                         const KIVMathPlateD2& d2T, double weight, int) {
    return HandOut({uv, d1S, d1T, d2S, d2T, weight}, ppcs, lscs);
}

int CreateFreeGToCCArray(KIVIMathPlatePPCArray*& ppcs, KIVIMathPlateLScalarCArray*& lscs, const KIVMathPoint2D& uv,
                         const KIVMathPlateD1& d1S, const KIVMathPlateD1& d1T, const KIVMathPlateD2& d2S,
                         const KIVMathPlateD2& d2T, const KIVMathPlateD3& d3S, const KIVMathPlateD3& d3T, double weight,
                         int) {
    return HandOut({uv, d1S, d1T, d2S, d2T, d3S, d3T, weight}, ppcs, lscs);
}
