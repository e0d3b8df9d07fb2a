#pragma once

#include "KIVPLib.h"

// The conversions between flat arrays and poles of either dimension are part of the interface, but are not provided.

template <class Point>
void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVBoundedArray1<Point>&) {
    KIV_THROW(KIVMathInternalError());
}

template <class Point>
void KIVPLib::GetPoles(const KIVTColStd_Array1OfReal&, KIVBoundedArray1<Point>&, KIVTColStd_Array1OfReal&) {
    KIV_THROW(KIVMathInternalError());
}

template <class Point>
void KIVPLib::SetPoles(const KIVBoundedArray1<Point>&, KIVTColStd_Array1OfReal&) {
    KIV_THROW(KIVMathInternalError());
}

template <class Point>
void KIVPLib::SetPoles(const KIVBoundedArray1<Point>&, const KIVTColStd_Array1OfReal&, KIVTColStd_Array1OfReal&) {
    KIV_THROW(KIVMathInternalError());
}
