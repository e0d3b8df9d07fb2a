#pragma once

#include "KIVMathApproxCriterion.h"
#include "KIVMathApproxCutting.h"
#include "KIVMathApproxFunctionXY.h"
#include "KIVMathInterval.h"

/// Approximates a function from a rectangle to 3-D space by a B-spline surface.
///
/// The rectangle is covered by a grid of polynomial patches. Each blends the approximations of its four sides, which it
/// shares with its neighbours, and adds a truncated Jacobi series inside; a patch that misses the tolerance is cut,
/// together with its row or column. Call SetTolerance, SetContinuity before SetDegrees, any other setters, Perform,
/// then GetMaxError and GetResult. The one subspace is named by dimension 3 and index 1.
///
/// It uses the stack arena of the math kernel (see KIVToolkit_MemoryReset): one thread at a time, across all objects.
class KIV_EXPORT KIVMathApproxXY {
public:
    virtual ~KIVMathApproxXY() = default;

    /// The distance allowed between function and surface; the default of 0 spends every patch. Any value is stored,
    /// but Perform refuses one that is negative or not a number. Returns 1 unless the dimension is 3 and the function
    /// has such subspaces. An index out of range raises KIVStandard_Error.
    virtual int SetTolerance(int dimension, int index, double tolerance) = 0;

    /// Each from 0 to 2, the default; otherwise changes nothing and returns 1.
    virtual int SetContinuity(int continuityU, int continuityV) = 0;

    /// Returns the number of arguments that were rejected; those settings stay as they were.
    ///
    /// \param maxDegreeU, maxDegreeV At most 14, the default. Raised to 2 * continuity + 1 where lower, also when
    /// the continuity is raised later.
    /// \param maxPatches At least 1; 16 by default. Never exceeded.
    /// \param precisionCode From 0 to 3; 1 by default. Each step computes about ten more terms of the series to
    /// estimate the error. At degree 14, code 3 is too much, and so is code 2 with continuity 0: Perform returns 666.
    /// Code 0 computes a single such term, and misses the error of a function that is symmetric about the middle of a
    /// patch: use it with a criterion.
    /// \param favouriteIso The iso code along which the inside of the patches is sampled; 2 by default.
    /// \param initialPatches The first grid is the largest square one within this number and maxPatches; 1 by default.
    virtual int SetDegrees(int maxDegreeU, int maxDegreeV, int maxPatches, int precisionCode, int favouriteIso,
                           int initialPatches) = 0;

    /// The cuttings stay the caller's. Null, the default, cuts in the middle.
    virtual void SetCuttings(KIVMathApproxCutting* cuttingU, KIVMathApproxCutting* cuttingV) = 0;

    /// The criterion stays the caller's. Null, the default, means none.
    virtual void SetCriterion(KIVMathApproxCriterion* criterion) = 0;

    /// Raises the degrees to at least 3. With a criterion, also makes the surface C2 whatever the continuity of the
    /// patches, and cuts until that surface passes; GetMaxError still describes the patches. Cannot be undone.
    /// Both maximum degrees must be 3 or more, or Perform may return 1 or throw KIVMathInternalError.
    virtual void SetC2Result() = 0;

    /// With a criterion in check mode 0 and cut mode 2, the first grid is refined where its isos miss the tolerance by
    /// this factor; 2.1 by default. Returns 0.
    virtual int SetIsoToleranceFactor(double factor) = 0;

    /// Returns 0 when there is a surface, even one that misses the tolerance or the criterion: see the errors.
    ///
    /// Returns 666 or 1332 for a precision code that is too high or a subspace of dimension 1 or 2, and 1 for an empty
    /// or infinite domain or a tolerance that is negative or not a number; any earlier result is then kept. Returns 1
    /// too, with no surface left, when the function gives a result that is not finite, or the surface or one of its
    /// errors, those of the criterion included, would not be finite or would lie below the normal range of double
    /// (above 0 but under 2.2e-308), where it keeps too few digits to be judged, or the patches cannot be made into a
    /// surface. Throws KIVMathInternalError when the function returns a failure code, and KIVStandard_Error unless it
    /// has exactly one subspace.
    virtual int Perform() = 0;

    /// 1 when there is a surface, else 0.
    virtual int IsDone() = 0;

    /// Fills the caller's arrays, which need room for maxPatches + 1 distinct knots and multiplicities each way and for
    /// (maxDegreeU + 1) * (maxDegreeV + 1) * maxPatches poles. The poles are (x, y, z) triples with the V index running
    /// fastest. Returns 0; 666 for a null array or before Perform; 1 for another dimension or too high an index; 1,
    /// with sizes of 0, when the last run left no surface.
    virtual int GetResult(int dimension, int index, int& degreeU, int& degreeV, int& nbKnotsU, int& nbKnotsV,
                          int& nbPolesU, int& nbPolesV, double* knotsU, double* knotsV, int* multiplicitiesU,
                          int* multiplicitiesV, double* poles) = 0;

    /// The largest distance between function and surface, estimated from the terms of the series that were dropped.
    /// Rounding, which can reach 2e-12 of the largest coordinate, comes on top: for a finer tolerance, move the
    /// function to the origin. A patch that misses its tolerance by far may have too few samples for a close estimate,
    /// and a feature much narrower than the spacing of the samples can escape both the surface and this figure.
    /// 0 when not done, for another dimension and for too high an index; an index below 1 raises KIVStandard_Error.
    virtual double GetMaxError(int dimension, int index) = 0;

    /// The largest error that the criterion found on the surface; 0 without one, when not done, and for another
    /// subspace.
    virtual double GetCriterionMaxError(int dimension, int index) = 0;
    /// The same for the ratio of error to tolerance.
    virtual double GetCriterionMaxRatio(int dimension, int index) = 0;
};

/// The caller deletes the approximator, and keeps the function and the configuration alive until then. Without a
/// configuration the oldest cutting rules apply. Null when the function is null or memory runs out.
KIV_EXPORT KIVMathApproxXY* CreateKIVMathApproxXY(KIVSoftwareConfiguration* config, const KIVMathInterval& U,
                                                  const KIVMathInterval& V, KIVMathApproxFunctionXY* function);

/// Deletes the approximator, if any.
KIV_EXPORT void RemoveKIVMathApproxXY(KIVMathApproxXY* approximator);
