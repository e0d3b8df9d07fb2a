/*
 * Turns a grid of polynomial patches into one B-spline surface while the object is being
 * constructed, then serves the result read-only. The shared pole table doubles as the success
 * flag: a null handle means that the conversion did not succeed. The accessors for sizes, degrees,
 * knots, multiplicities and poles pass through one check that throws in that case, so a caller who
 * is unsure asks IsDone first. The surface is held in shared arrays, which the accessors expose
 * directly.
 */
#pragma once

#include "KIVGridPolynomialToPoles.h"
#include "KIVTColStd.h"
#include "KIVTColgp.h"

/// The conversion of CreateGridPolynomialToPoles, on shared arrays indexed from 1. It runs on construction.
///
/// numCoeffPerSurface, with one row per patch, and the coefficients must have exactly their sizes.
class KIV_EXPORT KIVConvert_GridPolynomialToPoles final : public KIVGridPolynomialToPoles {
public:
    /// With one continuity for all the boundaries of a direction.
    KIVConvert_GridPolynomialToPoles(int nbUSurfaces, int nbVSurfaces, int uContinuity, int vContinuity, int maxUDegree,
                                     int maxVDegree, const Handle_KIVTColStd_HArray2OfInteger& numCoeffPerSurface,
                                     const Handle_KIVTColStd_HArray1OfReal& coefficients,
                                     const Handle_KIVTColStd_HArray1OfReal& polynomialUIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& polynomialVIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& trueUIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& trueVIntervals);

    /// With one continuity per boundary.
    KIVConvert_GridPolynomialToPoles(int nbUSurfaces, int nbVSurfaces, int maxUDegree, int maxVDegree,
                                     const Handle_KIVTColStd_HArray1OfInteger& uContinuity,
                                     const Handle_KIVTColStd_HArray1OfInteger& vContinuity,
                                     const Handle_KIVTColStd_HArray2OfInteger& numCoeffPerSurface,
                                     const Handle_KIVTColStd_HArray1OfReal& coefficients,
                                     const Handle_KIVTColStd_HArray1OfReal& polynomialUIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& polynomialVIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& trueUIntervals,
                                     const Handle_KIVTColStd_HArray1OfReal& trueVIntervals);

    /// Not provided: always throws KIVMathInternalError.
    KIVConvert_GridPolynomialToPoles(int, int, const Handle_KIVTColStd_HArray1OfInteger&,
                                     const Handle_KIVTColStd_HArray1OfReal&, const Handle_KIVTColStd_HArray1OfReal&,
                                     const Handle_KIVTColStd_HArray1OfReal&);

    // The one query here that can be asked after a failed conversion without throwing. It looks at
    // the poles alone, so they must not be set while the knots, multiplicities or degrees are
    // still wrong.
    unsigned char IsDone() const override { return !_poles.IsNull(); }
    // Rows of the pole table run along U and columns along V; swapping the two would go unnoticed
    // on a square table.
    int NbUPoles() const override { return Poles()->NbRows(); }
    int NbVPoles() const override { return Poles()->NbCols(); }
    // Goes through the check because a bare read after a failure could give the initial 0, which
    // looks like a valid degree.
    int UDegree() const override { return Done()._uDegree; }
    int VDegree() const override { return Done()._vDegree; }
    // Counts distinct values: a knot of multiplicity 3 adds 1 here, and its repetition shows only
    // in the multiplicities.
    int NbUKnots() const override { return UKnots()->Length(); }
    int NbVKnots() const override { return VKnots()->Length(); }
    int GetResult(double* uKnots, double* vKnots, int* uMults, int* vMults, double* poles) const override;

    // The reference is to the member handle and dies with this object; a copy of the handle shares
    // the array and keeps it alive.
    const Handle_KIVTColStd_HArray1OfReal& UKnots() const { return Done()._uKnots; }
    const Handle_KIVTColStd_HArray1OfReal& VKnots() const { return Done()._vKnots; }
    const Handle_KIVTColStd_HArray1OfInteger& UMultiplicities() const { return Done()._uMults; }
    const Handle_KIVTColStd_HArray1OfInteger& VMultiplicities() const { return Done()._vMults; }
    /// Indexed (U, V).
    const Handle_KIVTColgp_HArray2OfPnt& Poles() const { return Done()._poles; }

private:
    struct Patches;

    // Not const, as it fills the members below.
    void Perform(const Patches& patches);
    /// This object; throws when it is not done.
    const KIVConvert_GridPolynomialToPoles& Done() const;

    Handle_KIVTColStd_HArray1OfReal _uKnots;
    Handle_KIVTColStd_HArray1OfReal _vKnots;
    Handle_KIVTColStd_HArray1OfInteger _uMults;
    Handle_KIVTColStd_HArray1OfInteger _vMults;
    // Null until a conversion succeeds.
    Handle_KIVTColgp_HArray2OfPnt _poles;
    int _uDegree = 0;
    int _vDegree = 0;
};
