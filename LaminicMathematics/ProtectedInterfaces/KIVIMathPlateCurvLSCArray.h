#pragma once

#include "KIVMathPlateCurvLinearScalarConstraint.h"

/// Linear-scalar constraints on a curve function. Operations return 0; or 1, with nothing changed, for an index out of
/// range or a null pointer. What the getters hand out stays the array's.
///
/// The factories return a new array that the caller releases, or null when memory runs out.
class KIV_EXPORT KIVIMathPlateCurvLSCArray : public KIVIMathPlateCurvConstraintArray {
public:
    /// Takes a reference on the pinpoint array, copies the grid, and counts a change of structure.
    virtual int SetConstraint(int index, double tolerance, KIVIMathPlateCurvPPCArray* ppcs,
                              const KIVMathGridOfPoints& coeffs) = 0;
    /// Assigns the constraint, and counts a change of structure.
    virtual int SetConstraint(int index, const KIVMathPlateCurvLinearScalarConstraint& constraint) = 0;

    virtual int GetConstraint(int index, KIVMathPlateCurvLinearScalarConstraint*& constraint) const = 0;
    virtual int GetPPCs(int index, KIVIMathPlateCurvPPCArray*& ppcs) const = 0;
    virtual int GetCoeffs(int index, KIVMathGridOfPoints*& coeffs) const = 0;
};

/// An array of constraints that have only their dimension. A dimension or a length below 1 is a failed assertion
/// (KIVError).
KIV_EXPORT KIVIMathPlateCurvLSCArray* CreateCurveLScalarCArray(int length, int dimension);

/// One constraint on the derivative of a displacement C, which makes `tangent` + C' parallel to `direction` (two
/// equations) or else orthogonal to it (one), within an angle in radians, and leaves it otherwise free.
/// Null unless the dimension is 3, and when either vector is null, zero or not finite.
KIV_EXPORT KIVIMathPlateCurvLSCArray* CreateCurveLScalarCArray(int dimension, double parameter, const double* tangent,
                                                               const double* direction, unsigned char parallel,
                                                               double angleTolerance);
