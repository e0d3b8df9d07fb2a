#pragma once

#include "KIVTColStd.h"
#include "KIVTColgp.h"

/// Routines on non-rational B-spline surfaces, given by flat knots (each repeated by its multiplicity) and poles
/// indexed (U, V). They use the stack arena, and so serve one thread at a time.
class KIV_EXPORT KIVBSplSLib {
public:
    /// The Taylor polynomial about (u, v) of the patch that holds this point, in the variables
    /// (parameter - u) / uSpanLength and (parameter - v) / vSpanLength.
    ///
    /// cachePoles(i, j) receives the coefficient of power i - 1 in the direction of higher degree, V when they are
    /// equal, and of power j - 1 in the other. uIndex and vIndex choose the patch: each is the index of the flat knot
    /// at which a span starts, or anything else to have the span looked for.
    ///
    /// The weights must be NoWeights(): any others raise KIVStandard_Error. cacheWeights is never written.
    static void BuildCache(double u, double v, double uSpanLength, double vSpanLength, unsigned int uPeriodic,
                           unsigned int vPeriodic, int uDegree, int vDegree, int uIndex, int vIndex,
                           const KIVTColStd_Array1OfReal& uFlatKnots, const KIVTColStd_Array1OfReal& vFlatKnots,
                           const KIVTColgp_Array2OfPnt& poles, const KIVTColStd_Array2OfReal& weights,
                           KIVTColgp_Array2OfPnt& cachePoles, KIVTColStd_Array2OfReal& cacheWeights);

    /// Replaces the points to be met at (uParameters(i), vParameters(j)) by the poles of the surface that meets them.
    /// Every array is indexed from 1 and the degrees are at most 20. inversionProblem is 0 on success; otherwise the
    /// points are left as they were, and it is the row at which the elimination failed, or 1 when the parameters do not
    /// suit the knots.
    static void Interpolate(int uDegree, int vDegree, const KIVTColStd_Array1OfReal& uFlatKnots,
                            const KIVTColStd_Array1OfReal& vFlatKnots, const KIVTColStd_Array1OfReal& uParameters,
                            const KIVTColStd_Array1OfReal& vParameters, KIVTColgp_Array2OfPnt& poles,
                            int& inversionProblem);

    /// The table that stands, by its address, for an absence of weights.
    static KIVTColStd_Array2OfReal& NoWeights();
};
