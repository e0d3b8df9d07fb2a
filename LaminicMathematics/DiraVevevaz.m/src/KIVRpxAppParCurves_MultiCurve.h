#pragma once

#include "KIVBSplCLib.h"
#include "KIVRpxAppParCurves_MultiPoint.h"

/// Bezier curves on [0, 1] of one degree, numbered like the entries of a multi-point. Copies share the poles.
///
/// Point is KIVgp_Pnt or KIVgp_Pnt2d. A wrong index or dimension raises KIVStandard_Error.
class KIVRpxAppParCurves_MultiCurve {
public:
    KIVRpxAppParCurves_MultiCurve() = default;
    /// Each pole is empty until it is set.
    explicit KIVRpxAppParCurves_MultiCurve(int nbPoles)
        : _poles(new KIVRpxAppParCurves_HArray1OfMultiPoint(1, nbPoles)) {}
    virtual ~KIVRpxAppParCurves_MultiCurve() = default;

    int NbPoles() const { return _poles ? _poles->Length() : 0; }
    virtual int Degree() const { return NbPoles() - 1; }
    int NbCurves() const { return MultiPole(1).nbP + MultiPole(1).nbP2d; }

    int Dimension(int curve) const {
        if (curve < 1 || curve > NbCurves()) KIVStandard_Error::Raise();
        return curve <= MultiPole(1).nbP ? 3 : 2;
    }

    void SetPole(int k, const KIVRpxAppParCurves_MultiPoint& pole) { MultiPole(k) = pole; }
    const KIVgp_Pnt& Pole(int curve, int k) const { return MultiPole(k).Point(curve); }
    const KIVgp_Pnt2d& Pole2d(int curve, int k) const { return MultiPole(k).Point2d(curve); }

    /// Fills an array indexed from 1.
    template <class Point>
    void Poles(int curve, KIVBoundedArray1<Point>& poles) const {
        for (int k = 1; k <= NbPoles(); ++k) poles(k) = MultiPole(k).PointAs<Point>(curve);
    }

    template <class Point>
    KIVBoundedArray1<Point> PolesOf(int curve) const {
        if (Dimension(curve) != kiv::kDimension<Point>) KIVStandard_Error::Raise();
        KIVBoundedArray1<Point> poles(1, NbPoles());
        Poles(curve, poles);
        return poles;
    }

    /// Not provided: always throws KIVMathInternalError. D1 gives the point.
    template <class Point>
    void Value(int curve, double u, Point& p) const {
        KIVBSplCLib::Value(u, 0, Degree(), false, PolesOf<Point>(curve), nullptr, FlatKnots(), nullptr, p);
    }

    template <class Point>
    void D1(int curve, double u, Point& p, kiv::VectorOf<Point>& v) const {
        KIVBSplCLib::D1(u, 0, Degree(), false, PolesOf<Point>(curve), nullptr, FlatKnots(), nullptr, p, v);
    }

    template <class Point>
    void D2(int curve, double u, Point& p, kiv::VectorOf<Point>& v1, kiv::VectorOf<Point>& v2) const {
        KIVBSplCLib::D2(u, 0, Degree(), false, PolesOf<Point>(curve), nullptr, FlatKnots(), nullptr, p, v1, v2);
    }

    /// Indexed from 1.
    virtual KIVTColStd_Array1OfReal FlatKnots() const { return kiv::BezierFlatKnots(NbPoles()); }

private:
    KIVRpxAppParCurves_MultiPoint& MultiPole(int k) const {
        if (!_poles) KIVStandard_Error::Raise();
        return _poles->ChangeValue(k);
    }

    KIVRef<KIVRpxAppParCurves_HArray1OfMultiPoint> _poles;
};
