/*
 * Implements an array of linear scalar constraints on top of the base template: setters end in
 * Replace, while getters run a small function on the chosen element through With. The getters hand
 * out pointers to the element or to what it holds, with no copy made here.
 */
#include "KIVIMathPlateCurvLSCArrayImp.h"

int KIVIMathPlateCurvLSCArrayImp::SetConstraint(int index, double tolerance, KIVIMathPlateCurvPPCArray* ppcs,
                                                const KIVMathGridOfPoints& coeffs) {
    // A null pinpoint array is refused before an element is built, so nothing is replaced.
    return ppcs ? Replace(index, {ppcs, coeffs, tolerance}) : kiv::kFailure;
}

int KIVIMathPlateCurvLSCArrayImp::SetConstraint(int index, const KIVMathPlateCurvLinearScalarConstraint& constraint) {
    return Replace(index, constraint);
}

int KIVIMathPlateCurvLSCArrayImp::GetConstraint(int index, KIVMathPlateCurvLinearScalarConstraint*& constraint) const {
    return With(index, [&](auto& element) { constraint = &element; });
}

int KIVIMathPlateCurvLSCArrayImp::GetPPCs(int index, KIVIMathPlateCurvPPCArray*& ppcs) const {
    return With(index, [&](auto& element) { ppcs = const_cast<KIVIMathPlateCurvPPCArray*>(element.GetPPCs()); });
}

int KIVIMathPlateCurvLSCArrayImp::GetCoeffs(int index, KIVMathGridOfPoints*& coeffs) const {
    return With(index, [&](auto& element) { coeffs = const_cast<KIVMathGridOfPoints*>(element.GetCoeffs()); });
}

KIVIMathPlateCurvLSCArray* CreateCurveLScalarCArray(int length, int dimension) {
    return kiv::HandOutPlateArray([&] { return kiv::NewPlateArray<KIVIMathPlateCurvLSCArrayImp>(length, dimension); });
}
