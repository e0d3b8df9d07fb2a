#pragma once

#include "KIVExport.h"

/// A chain of polynomial segments, converted to one B-spline curve. The sizes are 0 unless it is done.
class KIV_EXPORT KIVCompPolynomialToPoles {
public:
    virtual ~KIVCompPolynomialToPoles() = default;

    virtual int NbPoles() const = 0;
    virtual int Degree() const = 0;
    /// The number of distinct knots: one more than there are segments.
    virtual int NbKnots() const = 0;
    /// 0 when the input was refused or the interpolation failed; the trace says which.
    virtual unsigned char IsDone() const = 0;

    /// Fills the caller's arrays with NbKnots knots and multiplicities and NbPoles * dimension coordinates, pole by
    /// pole. Returns 0, or 1 when not done. A null array raises KIVStandard_Error.
    virtual int GetResult(double* knots, int* mults, double* poles) const = 0;
};

/// Converts polynomial segments by interpolating them at the Schoenberg points of the result, which is exact where they
/// join with the continuity asked for. The degree, at most 20, is the highest of the segments'.
///
/// The caller owns the result and frees it with Remove; the arrays are only read during the call, and a null one raises
/// KIVStandard_Error. One thread at a time, with the rest of the math kernel.
///
/// - `continuity`: numCurves + 1 orders, one per joint; the first and the last are not read. An order equal to the
///   degree gives a knot of multiplicity 0.
/// - `numCoeffPerCurve`: the number of coefficients of each segment, from 1 to maxDegree + 1.
/// - `coefficients`: (maxDegree + 1) * dimension numbers per segment, by increasing power.
/// - `polynomialIntervals`: two numbers per segment: the interval on which its polynomial is written.
/// - `trueIntervals`: numCurves + 1 increasing joints: the knots of the result.
KIV_EXPORT KIVCompPolynomialToPoles* CreateCompPolynomialToPoles(int dimension, int numCurves, int maxDegree,
                                                                 const int* continuity, const int* numCoeffPerCurve,
                                                                 const double* coefficients,
                                                                 const double* polynomialIntervals,
                                                                 const double* trueIntervals);

/// Deletes the conversion, if any, and sets the pointer to null.
KIV_EXPORT void Remove(KIVCompPolynomialToPoles*& conversion);
