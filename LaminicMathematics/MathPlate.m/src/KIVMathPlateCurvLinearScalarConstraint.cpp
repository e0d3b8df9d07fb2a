/*
 * Ties an array of curve pinpoint constraints to a grid of coefficients and one tolerance, either
 * from a caller's array or from a single constraint. An object built from unusable input keeps its
 * tolerance but gets no array or coefficients.
 */
#include "KIVMathPlateCurvLinearScalarConstraint.h"

#include "KIVIMathPlateCurvPPCArrayImp.h"

KIVMathPlateCurvLinearScalarConstraint::KIVMathPlateCurvLinearScalarConstraint(KIVIMathPlateCurvPPCArray* ppcs,
                                                                               const KIVMathGridOfPoints& coeffs,
                                                                               double tolerance)
    : _tolerance(tolerance), _ppcs(ppcs) {
    if (!ppcs) return;
    _dimension = ppcs->GetDimension();
    _coeffs = coeffs;
}

KIVMathPlateCurvLinearScalarConstraint::KIVMathPlateCurvLinearScalarConstraint(
    const KIVMathPlateCurvPinpointConstraint& ppc, const double* coeffs)
    : _tolerance(ppc.GetTolerance()) {
    // A grid point carries three coefficients, so a larger dimension is refused. `coeffs`, if
    // given, must hold three values even when the dimension is 1 or 2.
    if (ppc.GetDimension() > 3) return;
    _dimension = ppc.GetDimension();
    _ppcs = kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(ppc);
    _coeffs.emplace(1, 1);
    if (coeffs) _coeffs->SetPoint(coeffs[0], coeffs[1], coeffs[2], 0, 0);
}

KIVMathPlateCurvLinearScalarConstraint::KIVMathPlateCurvLinearScalarConstraint(
    const KIVMathPlateCurvLinearScalarConstraint& other) {
    if (other._ppcs && other._coeffs) CopyFrom(other);
}

KIVMathPlateCurvLinearScalarConstraint&
KIVMathPlateCurvLinearScalarConstraint::operator=(const KIVMathPlateCurvLinearScalarConstraint& other) {
    // Assigning from a source without a dimension changes nothing, so the target keeps its former
    // content.
    if (other._dimension >= 1) CopyFrom(other);
    return *this;
}

int KIVMathPlateCurvLinearScalarConstraint::SetPPC(int index, const KIVMathPlateCurvPinpointConstraint& ppc) {
    if (_dimension < 1) _dimension = ppc.GetDimension();
    return _ppcs ? _ppcs->SetPPC(index, ppc) : kiv::kFailure;
}

void KIVMathPlateCurvLinearScalarConstraint::CopyFrom(const KIVMathPlateCurvLinearScalarConstraint& other) {
    _coeffs = other._coeffs;
    // The copy refers to the same array, so a later SetPPC through one object shows in the other.
    _ppcs = other._ppcs;
    _dimension = other._dimension;
    _tolerance = other._tolerance;
}
