#pragma once

#include "KIVMathApproxCutting.h"
#include "KIVMathApproxFunctionX.h"
#include "KIVMathInterval.h"

/// Approximates a function of one parameter by one B-spline curve per subspace, all on the same knots.
///
/// Each segment matches the function's derivatives at its ends and adds a truncated Jacobi series in between; a segment
/// that misses a tolerance is cut. Call SetTolerance for every subspace, any other setters, Perform, then GetMaxError
/// and GetResult. Subspaces are named by their dimension, 2 or 3, and their index from 1 among those of that dimension.
///
/// It uses the stack arena of the math kernel (see KIVToolkit_MemoryReset): one thread at a time, across all objects.
class KIV_EXPORT KIVMathApproxX {
public:
    virtual ~KIVMathApproxX() = default;

    /// The distance allowed between a subspace and its curve; the default of 0 spends every segment. Traces the value.
    /// Any value is stored, but Perform refuses one that is negative or not a number. Returns 1 for a dimension
    /// outside 1 to 3, and raises KIVStandard_Error when there is no such subspace.
    virtual int SetTolerance(int dimension, int index, double tolerance) = 0;

    /// From 0 to 2, the default; otherwise returns 1. A knot gets less where the function's derivatives do not join.
    virtual int SetContinuity(int continuity) = 0;

    /// Returns the number of arguments that were rejected; those settings stay as they were.
    ///
    /// \param maxDegree From 2 * continuity + 1 to 14, the default.
    /// \param maxSegments At least 1; 16 by default.
    /// \param code 1, the default, 2 or 3: up to 30, 40 or 50 samples per segment. More makes Perform throw.
    virtual int SetDegree(int maxDegree, int maxSegments, int code) = 0;

    /// The cutting stays the caller's. Null, the default, cuts in the middle.
    virtual void SetCutting(KIVMathApproxCutting* cutting) = 0;

    /// Returns 0 when there is a curve, even one that misses its tolerance: see GetMaxError. Returns 1, and keeps any
    /// earlier result, when the function fails or has no subspace, the interval is shorter than 1e-9, the maximum
    /// degree is 1, a tolerance is negative or not a number, or the curve or its error would not be finite or would
    /// lie below the normal range of double (above 0 but under 2.2e-308), where it keeps too few digits to be judged.
    /// Raises KIVStandard_Error when the continuity was raised beyond what the degree allows. With a continuity above
    /// 0, throws KIVMathInternalError when a cutting leaves a segment of 1e-12 or less.
    virtual int Perform() = 0;

    /// Whether some Perform has succeeded.
    virtual bool IsDone() = 0;

    /// Fills the caller's arrays, which need room for maxSegments + 1 distinct knots and multiplicities and for
    /// maxDegree * maxSegments + 1 poles of `dimension` coordinates. Returns 0; 666 for a null array or when not done;
    /// 1, with the knots written all the same, for another dimension or too high an index. An index below 1 raises
    /// KIVStandard_Error, here and in GetMaxError.
    virtual int GetResult(int dimension, int index, int& degree, int& nbKnots, int& nbPoles, double* knots,
                          int* multiplicities, double* poles) = 0;

    /// The largest distance between a subspace and its curve, estimated from the terms of the series that were dropped.
    /// Rounding, which can reach 1e-13 of the largest coordinate, comes on top; and a segment that misses its tolerance
    /// by far may have too few samples for a close estimate. A feature much narrower than the spacing of the samples
    /// can escape both the curve and this figure. 0 when not done, for another dimension and for too high an index.
    virtual double GetMaxError(int dimension, int index) = 0;
};

/// The caller deletes the approximator, and keeps the function alive until then. Null when the function is null or has
/// a subspace of dimension 1, or memory runs out.
KIV_EXPORT KIVMathApproxX* CreateKIVMathApproxX(const KIVMathInterval& interval, KIVMathApproxFunctionX* function);

/// Deletes the approximator, if any, after tracing that `delete` should be used instead.
KIV_EXPORT void RemoveKIVMathApproxX(KIVMathApproxX* approximator);
