/*
 * Evaluates curves by working on one span at a time. CurveDerivatives finds the span, copies the
 * degree + 1 poles that act on it into a matrix and has SpanDerivatives turn those rows, in place,
 * into derivatives. D1 and D2 read points and vectors from the rows, while BuildCache scales them
 * into polynomial coefficients that CacheD1 evaluates later. The Bezier routines add only a knot
 * sequence and pass on to the general ones.
 */
#pragma once

#include "KIVBSplCLib.h"
#include "KIVPLib.h"

// The routines of KIVBSplCLib that exist for 2-D and for 3-D poles.

namespace kiv {

[[noreturn]] inline void RefuseRationalCurve() {
    KIVStandard_Error::Raise("Rational Not Iplemented");
}

/// Row k holds derivative k at u, for k from 0 to n; those above the degree are zero.
template <class Point>
KIVmath_Matrix CurveDerivatives(int n, double u, int index, int degree, bool periodic,
                                const KIVBoundedArray1<Point>& poles, const KIVTColStd_Array1OfReal* weights,
                                const KIVTColStd_Array1OfReal& knots, const KIVTColStd_Array1OfInteger* mults) {
    // Both index and u are local copies and are overwritten here: afterwards index names a real
    // span, and a search has brought a periodic u into the period.
    KIVBSplCLib::FindSpanInKnots(degree, knots, mults, u, periodic, index, u);
    // Between flat knots, each step of index moves on by one pole: with degree 2 and knots from
    // index 1, the first span is 3 and its offset 0.
    const int firstPole =
        mults ? KIVBSplCLib::FirstPoleIndex(degree, index, periodic, *mults) : index - knots.Lower() - degree;
    // Only the weights acting on this span are compared. Equal ones cancel out of the curve, so
    // the poles can then be used alone.
    if (weights) {
        const int firstWeight = weights->Lower() + firstPole;
        if (KIVBSplCLib::HasUnequalWeights(*weights, firstWeight, firstWeight + degree)) RefuseRationalCurve();
    }

    // SpanPoles needs degree + 1 rows and the caller reads n + 1, hence the larger of the two. The
    // zero fill gives a line its zero second derivative.
    KIVmath_Matrix derivatives(0, std::max(n, degree), 0, kDimension<Point> - 1, 0.0);
    KIVmath_Vector localKnots(1, 2 * degree);
    KIVBSplCLib::LocalKnots(degree, index, periodic, knots, mults, localKnots.Items().data());
    KIVBSplCLib::SpanPoles(degree, firstPole, poles, nullptr, &derivatives(0, 0));
    KIVBSplCLib::SpanDerivatives(u, degree, n, localKnots.Items().data(), kDimension<Point>, &derivatives(0, 0));
    return derivatives;
}

/// The flat knots of a Bezier segment on [0, 1].
inline KIVTColStd_Array1OfReal BezierFlatKnots(int nbPoles) {
    // Three poles give 0, 0, 0, 1, 1, 1.
    KIVTColStd_Array1OfReal flatKnots(1, 2 * nbPoles, 1.0);
    std::fill_n(flatKnots.begin(), nbPoles, 0.0);
    return flatKnots;
}

} // namespace kiv

template <class Point>
void KIVBSplCLib::SpanPoles(int degree, int poleIndex, const KIVBoundedArray1<Point>& poles, const Reals* weights,
                            double* coordinates) {
    for (int k = 0, offset = poleIndex; k <= degree; ++k, ++offset) {
        // A periodic curve runs on into its first poles: with five poles, offset 4 and degree 2,
        // the poles taken are 4, 0 and 1.
        if (offset == poles.Length()) offset = 0;
        const double weight = weights ? (*weights)(weights->Lower() + offset) : 1;
        const Point& pole = poles(poles.Lower() + offset);
        for (int axis = 0; axis < kiv::kDimension<Point>; ++axis) *coordinates++ = pole[axis] * weight;
        if (weights) *coordinates++ = weight;
    }
}

template <class Point>
void KIVBSplCLib::BuildCache(double u, double spanLength, bool periodic, int degree, const Reals& flatKnots,
                             const KIVBoundedArray1<Point>& poles, const Reals* weights,
                             KIVBoundedArray1<Point>& cachePoles, Reals* cacheWeights) {
    // The hint lies below the first knot, so it cannot name a span and forces a search. The matrix
    // is complete before cachePoles is written, so both pole arrays may be the same.
    const KIVmath_Matrix derivatives =
        kiv::CurveDerivatives(degree, u, flatKnots.Lower() - 1, degree, periodic, poles, weights, flatKnots, nullptr);
    // At each order k this is spanLength to the power k, over k factorial: a length of 2 gives 1,
    // 2, 2, 4/3.
    double factor = 1;
    for (int order = 0; order <= degree; ++order) {
        for (int axis = 0; axis < kiv::kDimension<Point>; ++axis)
            cachePoles(order + 1)[axis] = derivatives(order, axis) * factor;
        factor *= spanLength / (order + 1);
    }
    if (!weights) return;
    if (!cacheWeights) KIVStandard_Error::Raise("Pointeur Null");
    // The denominator is stored as the constant polynomial 1, which for degree 2 is 1, 0, 0.
    for (int order = 0; order <= degree; ++order) (*cacheWeights)(order + 1) = order == 0 ? 1 : 0;
}

template <class Point>
void KIVBSplCLib::CacheD1(double u, int degree, double cacheParameter, double spanLength,
                          const KIVBoundedArray1<Point>& cachePoles, const Reals* cacheWeights, Point& p,
                          kiv::VectorOf<Point>& v) {
    constexpr int kDimension = kiv::kDimension<Point>;
    if (cacheWeights) kiv::RefuseRationalCurve();
    if (cachePoles.Length() <= degree) KIVStandard_Error::Raise();
    double results[2 * kDimension] = {};
    // The result holds the point's coordinates first and then those of the derivative.
    KIVPLib::EvalPolynomial((u - cacheParameter) / spanLength, 1, degree, kDimension, cachePoles.begin()->x,
                            results[0]);
    p = kiv::FromCoordinates<Point>(results);
    // The polynomial was differentiated in the local parameter, so the chain rule divides by the
    // span length: a local slope of 6 over a span of 2 is 3 in u.
    v = kiv::FromCoordinates<kiv::VectorOf<Point>>(results + kDimension) / spanLength;
}

template <class Point>
void KIVBSplCLib::Value(double, int, int, bool, const KIVBoundedArray1<Point>&, const Reals*, const Reals&,
                        const Integers*, Point&) {
    KIV_THROW(KIVMathInternalError());
}

template <class Point>
void KIVBSplCLib::D1(double u, int index, int degree, bool periodic, const KIVBoundedArray1<Point>& poles,
                     const Reals* weights, const Reals& knots, const Integers* mults, Point& p,
                     kiv::VectorOf<Point>& v) {
    // SpanDerivatives transforms the whole span whatever n is, so the discarded vector costs only
    // its scaling.
    kiv::VectorOf<Point> unused;
    D2(u, index, degree, periodic, poles, weights, knots, mults, p, v, unused);
}

template <class Point>
void KIVBSplCLib::D2(double u, int index, int degree, bool periodic, const KIVBoundedArray1<Point>& poles,
                     const Reals* weights, const Reals& knots, const Integers* mults, Point& p,
                     kiv::VectorOf<Point>& v1, kiv::VectorOf<Point>& v2) {
    // Asking for two derivatives guarantees that row 2 exists even when the degree is 0 or 1.
    const KIVmath_Matrix derivatives =
        kiv::CurveDerivatives(2, u, index, degree, periodic, poles, weights, knots, mults);
    p = kiv::FromCoordinates<Point>(&derivatives(0, 0));
    v1 = kiv::FromCoordinates<kiv::VectorOf<Point>>(&derivatives(1, 0));
    v2 = kiv::FromCoordinates<kiv::VectorOf<Point>>(&derivatives(2, 0));
}

template <class Point>
void KIVBSplCLib::BezierCache(const KIVBoundedArray1<Point>& poles, const Reals* weights,
                              KIVBoundedArray1<Point>& cachePoles, Reals* cacheWeights) {
    const int n = poles.Length();
    // Expanding about 0 with length 1 makes the coefficients those of plain powers of the
    // parameter.
    BuildCache(0, 1, false, n - 1, kiv::BezierFlatKnots(n), poles, weights, cachePoles, cacheWeights);
}

template <class Point>
void KIVBSplCLib::BezierValue(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p) {
    const int n = poles.Length();
    Value(u, n, n - 1, false, poles, weights, kiv::BezierFlatKnots(n), nullptr, p);
}

template <class Point>
void KIVBSplCLib::BezierD1(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p,
                           kiv::VectorOf<Point>& v) {
    kiv::VectorOf<Point> unused;
    BezierD2(u, poles, weights, p, v, unused);
}

template <class Point>
void KIVBSplCLib::BezierD2(double u, const KIVBoundedArray1<Point>& poles, const Reals* weights, Point& p,
                           kiv::VectorOf<Point>& v1, kiv::VectorOf<Point>& v2) {
    const int n = poles.Length();
    // Knots n and n + 1 are 0 and 1, so the hint n names the only span and no search takes place.
    // A u outside [0, 1] extends the same polynomial.
    D2(u, n, n - 1, false, poles, weights, kiv::BezierFlatKnots(n), nullptr, p, v1, v2);
}
