#pragma once

#include "KIVCompPolynomialToPoles.h"
#include "KIVTColStd.h"

/// The conversion of CreateCompPolynomialToPoles, on bounded arrays. It runs on construction.
class KIV_EXPORT KIVConvert_CompPolynomialToPoles final : public KIVCompPolynomialToPoles {
public:
    /// Takes the number of curves before the dimension, unlike the factory. Only continuity(2) to
    /// continuity(numCurves) are read; the other arrays are read from their lower bounds and may be longer than needed.
    /// One that is too short raises KIVStandard_Error.
    KIVConvert_CompPolynomialToPoles(int numCurves, int dimension, int maxDegree,
                                     const KIVTColStd_Array1OfInteger& continuity,
                                     const KIVTColStd_Array1OfInteger& numCoeffPerCurve,
                                     const KIVTColStd_Array1OfReal& coefficients,
                                     const KIVTColStd_Array2OfReal& polynomialIntervals,
                                     const KIVTColStd_Array1OfReal& trueIntervals);

    int NbPoles() const override { return IsDone() ? _poles->NbRows() : 0; }
    int Degree() const override { return _degree; }
    int NbKnots() const override { return IsDone() ? _knots->Length() : 0; }
    unsigned char IsDone() const override { return !_poles.IsNull(); }
    int GetResult(double* knots, int* mults, double* poles) const override;

    /// \name Shared results
    /// Each makes the handle share an array of the result, indexed from 1, or leaves it alone when not done. The poles
    /// have one row each.
    /// \{
    void Knots(Handle_KIVTColStd_HArray1OfReal& knots) const;
    void Multiplicities(Handle_KIVTColStd_HArray1OfInteger& mults) const;
    void Poles(Handle_KIVTColStd_HArray2OfReal& poles) const;
    /// \}

private:
    Handle_KIVTColStd_HArray1OfReal _knots;
    Handle_KIVTColStd_HArray1OfInteger _mults;
    Handle_KIVTColStd_HArray2OfReal _poles;
    int _degree = 0;
};
