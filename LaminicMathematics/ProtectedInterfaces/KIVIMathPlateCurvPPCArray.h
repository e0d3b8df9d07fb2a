#pragma once

#include "KIVIMathPlateCurvConstraintArray.h"
#include "KIVMathPlateCurvPinpointConstraint.h"

/// Pinpoint constraints on a curve function. Operations return 0; or 1, with nothing changed, for an index out of
/// range or a null pointer.
///
/// The factories return a new array that the caller releases, or null when memory runs out. A dimension or a length
/// below 1, and null values, are failed assertions (KIVError).
class KIV_EXPORT KIVIMathPlateCurvPPCArray : public KIVIMathPlateCurvConstraintArray {
public:
    /// Both replace the values of a constraint, put its tolerance back to 0.001 and count a change of value.
    virtual int SetValue(int index, const KIVMathPoint& value) = 0;
    virtual int SetValue(int index, const double* values) = 0;
    /// Replaces a whole constraint, and counts a change of structure. Refuses one of another dimension.
    virtual int SetPPC(int index, const KIVMathPlateCurvPinpointConstraint& ppc) = 0;
    /// The address of a constraint, which lives as long as the array.
    virtual int GetPPC(int index, KIVMathPlateCurvPinpointConstraint*& ppc) const = 0;
    virtual int GetValueCounter(int& counter) const = 0;
};

/// An array of constraints that have only their dimension.
KIV_EXPORT KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int length, int dimension);

/// One constraint on the value at the parameter.
KIV_EXPORT KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* values,
                                                          double tolerance);

/// One constraint on the derivative of a displacement C, which makes `tangent` + C' parallel to `direction`, or else
/// orthogonal to it (pass a unit vector), within an angle in radians. In dimension 1 the two are slopes.
/// Null when either is null, zero or not finite, or when the tangent would have to turn by nearly a right angle.
KIV_EXPORT KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* tangent,
                                                          const double* direction, unsigned char parallel,
                                                          double angleTolerance);

/// The constraint on the value, then that on the derivative; only the first when the second is impossible.
KIV_EXPORT KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* values,
                                                          const double* tangent, const double* direction,
                                                          unsigned char parallel, double angleTolerance,
                                                          double valueTolerance);
