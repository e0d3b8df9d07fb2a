#pragma once

#include "KIVCoordinates.h"
#include "KIVTColgp.h"
#include "KIVTCollection_Array1.h"

/// One point for each curve of a fit. Entries 1 to nbP are 3-D and the next nbP2d are 2-D; any other number raises
/// KIVStandard_Error. Copies share the points.
class KIVRpxAppParCurves_MultiPoint {
public:
    KIVRpxAppParCurves_MultiPoint() = default;
    KIVRpxAppParCurves_MultiPoint(int nb3d, int nb2d) : nbP(nb3d), nbP2d(nb2d) {
        if (nbP != 0) Allocate(_points3d);
        if (nbP2d != 0) Allocate(_points2d);
    }

    const KIVgp_Pnt& Point(int i) const { return Entry(_points3d, i); }
    const KIVgp_Pnt2d& Point2d(int i) const { return Entry(_points2d, i); }
    void SetPoint(int i, const KIVgp_Pnt& point) { Entry(_points3d, i) = point; }
    void SetPoint2d(int i, const KIVgp_Pnt2d& point) { Entry(_points2d, i) = point; }

    /// Point or Point2d, by type.
    template <class T>
    const T& PointAs(int i) const {
        if constexpr (kiv::kDimension<T> == 3)
            return Point(i);
        else
            return Point2d(i);
    }

    int nbP = 0;
    int nbP2d = 0;

protected:
    /// The entries of one dimension, or null.
    template <class T>
    using Entries = KIVRef<KIVSharedArray<KIVBoundedArray1<T>>>;

    template <class T>
    const Entries<T>& Allocate(Entries<T>& entries) const {
        if (!entries) entries = new KIVSharedArray<KIVBoundedArray1<T>>(1, kiv::kDimension<T> == 3 ? nbP : nbP2d);
        return entries;
    }

    template <class T>
    T& Entry(const Entries<T>& entries, int i) const {
        if (!entries) KIVStandard_Error::Raise();
        return entries->ChangeValue(kiv::kDimension<T> == 3 ? i : i - nbP);
    }

private:
    Entries<KIVgp_Pnt> _points3d;
    Entries<KIVgp_Pnt2d> _points2d;
};

inline constexpr char kMultiPointArrayName[] = "KIVRpxAppParCurves_HArray1OfMultiPoint";
using KIVRpxAppParCurves_Array1OfMultiPoint = KIVTCollection_Array1<KIVRpxAppParCurves_MultiPoint>;
using KIVRpxAppParCurves_HArray1OfMultiPoint =
    KIVTCollection_HArray1<KIVRpxAppParCurves_MultiPoint, kMultiPointArrayName>;
