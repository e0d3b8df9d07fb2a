#pragma once

#include "KIVCallerArrays.h"
#include "KIVRpxAppParCurves_MultiCurve.h"

#include <numeric>

/// B-spline curves on one knot vector, which must be set before they are evaluated. Copies share it until it is set
/// again.
class KIVRpxAppParCurves_MultiBSpCurve : public KIVRpxAppParCurves_MultiCurve {
public:
    using KIVRpxAppParCurves_MultiCurve::KIVRpxAppParCurves_MultiCurve;

    void SetKnots(const KIVTColStd_Array1OfReal& knots) { _knots = new KIVTColStd_HArray1OfReal(knots); }
    /// Also sets the degree, from the number of poles.
    void SetMultiplicities(const KIVTColStd_Array1OfInteger& mults) {
        _mults = new KIVTColStd_HArray1OfInteger(mults);
        _degree = std::accumulate(mults.begin(), mults.end(), 0) - NbPoles() - 1;
    }

    const KIVTColStd_Array1OfReal& Knots() const { return kiv::Required(_knots); }
    const KIVTColStd_Array1OfInteger& Multiplicities() const { return kiv::Required(_mults); }
    int Degree() const override { return _degree; }

    KIVTColStd_Array1OfReal FlatKnots() const override {
        KIVTColStd_Array1OfReal flatKnots(1, NbPoles() + _degree + 1);
        KIVBSplCLib::FlatKnotSequence(Knots(), Multiplicities(), _degree, false, flatKnots);
        return flatKnots;
    }

private:
    Handle_KIVTColStd_HArray1OfReal _knots;
    Handle_KIVTColStd_HArray1OfInteger _mults;
    int _degree = 0;
};
