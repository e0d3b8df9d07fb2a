#pragma once

#include "KIVExport.h"

/// A grid of polynomial patches, converted to one B-spline surface. Free it with Remove.
///
/// When it is not done, every other operation traces and throws KIVMathInputError.
class KIV_EXPORT KIVGridPolynomialToPoles {
public:
    /// 0 when a continuity exceeds the degree, the boundaries decrease or the interpolation failed.
    virtual unsigned char IsDone() const = 0;
    virtual int NbUPoles() const = 0;
    virtual int NbVPoles() const = 0;
    virtual int UDegree() const = 0;
    virtual int VDegree() const = 0;
    /// The numbers of distinct knots: one more than there are patches.
    virtual int NbUKnots() const = 0;
    virtual int NbVKnots() const = 0;

    /// Fills the caller's arrays and returns 0. The poles are (x, y, z) triples with the V index running fastest. A
    /// null array throws KIVMathInputError, after those before it were filled.
    virtual int GetResult(double* uKnots, double* vKnots, int* uMults, int* vMults, double* poles) const = 0;

protected:
    ~KIVGridPolynomialToPoles() = default;
};

/// Converts polynomial patches by interpolating them at the Schoenberg points of the result, which is exact where they
/// join with the continuity asked for. The degrees, at most 20, are the highest of the patches'.
///
/// Patches are numbered with U running fastest. The caller owns the result; the arrays are only read during the call.
/// A null one raises KIVStandard_Error, and incoherent sizes throw KIVMathInputError. One thread at a time, with the
/// rest of the math kernel.
///
/// - `uContinuity`, `vContinuity`: one order per patch boundary; the outer ones are not used.
/// - `numCoeffPerSurface`: the numbers of U and of V coefficients of each patch.
/// - `coefficients`: (maxUDegree + 1) * (maxVDegree + 1) triples per patch; that of U-power p and V-power q is number
///   p * (maxVDegree + 1) + q.
/// - `polynomialUIntervals`, `polynomialVIntervals`: two numbers each: the domain on which every patch is written.
/// - `trueUIntervals`, `trueVIntervals`: the increasing patch boundaries: the knots of the result.
KIV_EXPORT KIVGridPolynomialToPoles*
CreateGridPolynomialToPoles(int nbUSurfaces, int nbVSurfaces, int maxUDegree, int maxVDegree, const int* uContinuity,
                            const int* vContinuity, const int* numCoeffPerSurface, const double* coefficients,
                            const double* polynomialUIntervals, const double* polynomialVIntervals,
                            const double* trueUIntervals, const double* trueVIntervals);

/// Deletes the conversion, if any, and sets the pointer to null.
KIV_EXPORT void Remove(KIVGridPolynomialToPoles*& conversion);
