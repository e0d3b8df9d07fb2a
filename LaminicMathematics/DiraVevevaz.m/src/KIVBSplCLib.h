#pragma once

#include "KIVCoordinates.h"
#include "KIVTColStd.h"
#include "KIVTColgp.h"
#include "KIVmath_Matrix.h"

/// Routines on non-rational B-spline curves: knots, spans, evaluation and interpolation.
///
/// Knots come with multiplicities or, when those are null, flat: each repeated by its multiplicity. A span is named by
/// the index of the knot at which it starts. Weights are null or all equal; others raise KIVStandard_Error. Scratch
/// storage comes from the stack arena, so the routines serve one thread at a time.
class KIVBSplCLib {
public:
    using Reals = KIVTColStd_Array1OfReal;
    using Integers = KIVTColStd_Array1OfInteger;

    // Knots and spans

    /// Fills flatKnots from index 1; a periodic sequence is continued by whole periods on both sides.
    static void FlatKnotSequence(const Reals& knots, const Integers& mults, int degree, bool periodic,
                                 Reals& flatKnots);
    /// The Schoenberg points, one per pole; the middles of the spans for degree 0.
    static void AverageKnots(int degree, const Reals& flatKnots, Reals& parameters);

    /// The span that holds u, or the nearest, between the knots of indexes k1 and k2. A parameter within one unit in
    /// the last place of a knot belongs to the span that starts there. newU is u, brought into [uFirst, uLast] when
    /// periodic.
    static void FindSpan(const Reals& knots, double u, bool periodic, int k1, int k2, int& index, double& newU,
                         double uFirst, double uLast);
    /// Keeps an index that already names a span of the curve; any other, such as 0, makes it search.
    static void FindSpanInKnots(int degree, const Reals& knots, const Integers* mults, double u, bool periodic,
                                int& index, double& newU);
    static void FindSpanInFlatKnots(int degree, const Reals& flatKnots, double u, bool periodic, int k1, int k2,
                                    int& index, double& newU);

    /// The offset of the first pole that acts on a span.
    static int FirstPoleIndex(int degree, int index, bool periodic, const Integers& mults);
    /// 1 when the weights between two indexes, which wrap around, are not all equal.
    static int HasUnequalWeights(const Reals& weights, int from, int to);
    /// The `degree` flat knots on either side of a span.
    static void LocalKnots(int degree, int index, bool periodic, const Reals& knots, const Integers* mults,
                           double* localKnots);
    /// Boehm's algorithm: replaces the degree + 1 poles of a span by the value and the first n derivatives at u. The
    /// blocks after those hold intermediate values.
    static void SpanDerivatives(double u, int degree, int n, const double* localKnots, int dimension, double* poles);

    // Evaluation, for Point = KIVgp_Pnt or KIVgp_Pnt2d. `index` is a hint, as for FindSpanInKnots.

    /// The coordinates of degree + 1 poles from the given offset on, wrapping around; homogeneous with weights.
    template <class Point>
    static void SpanPoles(int degree, int poleIndex, const KIVBoundedArray1<Point>& poles, const Reals* weights,
                          double* coordinates);

    /// The Taylor coefficients about u, from index 1, of the span that holds u, in (parameter - u) / spanLength.
    template <class Point>
    static void BuildCache(double u, double spanLength, bool periodic, int degree, const Reals& flatKnots,
                           const KIVBoundedArray1<Point>& poles, const Reals* weights,
                           KIVBoundedArray1<Point>& cachePoles, Reals* cacheWeights);
    template <class Point>
    static void CacheD1(double u, int degree, double cacheParameter, double spanLength,
                        const KIVBoundedArray1<Point>& cachePoles, const Reals* cacheWeights, Point& p,
                        kiv::VectorOf<Point>& v);

    /// Not provided: always throws KIVMathInternalError. D1 gives the point.
    template <class Point>
    static void Value(double u, int index, int degree, bool periodic, const KIVBoundedArray1<Point>& poles,
                      const Reals* weights, const Reals& knots, const Integers* mults, Point& p);
    template <class Point>
    static void D1(double u, int index, int degree, bool periodic, const KIVBoundedArray1<Point>& poles,
                   const Reals* weights, const Reals& knots, const Integers* mults, Point& p, kiv::VectorOf<Point>& v);
    template <class Point>
    static void D2(double u, int index, int degree, bool periodic, const KIVBoundedArray1<Point>& poles,
                   const Reals* weights, const Reals& knots, const Integers* mults, Point& p, kiv::VectorOf<Point>& v1,
                   kiv::VectorOf<Point>& v2);

    // The same for one Bezier segment on [0, 1]; its cache is about 0, and may replace the poles.

    template <class Point>
    static void BezierCache(const KIVBoundedArray1<Point>& poles, const Reals* weights,
                            KIVBoundedArray1<Point>& cachePoles, Reals* cacheWeights);
    template <class Point>
    static void BezierValue(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p);
    template <class Point>
    static void BezierD1(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p,
                         kiv::VectorOf<Point>& v);
    template <class Point>
    static void BezierD2(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p,
                         kiv::VectorOf<Point>& v1, kiv::VectorOf<Point>& v2);

    // Interpolation. Arrays are indexed from 1. Entry (i, c) of a banded matrix multiplies unknown
    // i + c - lowerBandWidth - 1.

    static constexpr int kMaxInterpolationDegree = 20;

    /// basis(k + 1, j) receives derivative k, up to min(derivativeOrder, order - 1), at u of basis function
    /// firstNonZero + j - 1, for j from 1 to order. `side` has no effect. Returns 1 when the matrix is too small.
    static int BasisFunctions(int side, int derivativeOrder, int order, const Reals& flatKnots, double u,
                              int& firstNonZero, KIVmath_Matrix& basis);
    /// Row i asks for derivative contactOrders(i) at parameters(i). Returns 1 when the matrix does not have
    /// 2 * degree + 1 columns and the parameters' rows, 2 when the degree is too high or a row leaves the band.
    static int CollocationMatrix(const Reals& parameters, const Integers& contactOrders, const Reals& flatKnots,
                                 int degree, KIVmath_Matrix& matrix, int& upperBandWidth, int& lowerBandWidth);
    /// LU without pivoting, the multipliers negated. Returns 1, with its row, at a pivot that it cannot divide by; the
    /// last one is not tested.
    static int FactorBanded(KIVmath_Matrix& matrix, int upperBandWidth, int lowerBandWidth, int& pivotProblem);
    /// Solves in place for rows of arrayDimension numbers. Returns 1 when the widths are not the matrix's.
    static int SolveBanded(const KIVmath_Matrix& matrix, int upperBandWidth, int lowerBandWidth, int arrayDimension,
                           double* array);
    /// Replaces the rows to be interpolated by the poles. inversionProblem is 0 on success; else the row of a vanishing
    /// pivot or of a pole that is not finite, or 1 when there is no collocation matrix.
    static void Interpolate(int degree, const Reals& flatKnots, const Reals& parameters, const Integers& contactOrders,
                            int arrayDimension, double* poles, int& inversionProblem);
};

#include "KIVBSplCLib_Evaluation.h"
