#pragma once

#include "KIVBoundedArray2.h"
#include "KIVMMgt_TShared.h"
#include "KIVgp.h"

// Collections of points and vectors.
using KIVTColgp_Array1OfPnt = KIVBoundedArray1<KIVgp_Pnt>;
using KIVTColgp_Array1OfPnt2d = KIVBoundedArray1<KIVgp_Pnt2d>;
using KIVTColgp_Array1OfVec = KIVBoundedArray1<KIVgp_Vec>;
using KIVTColgp_Array1OfVec2d = KIVBoundedArray1<KIVgp_Vec2d>;
using KIVTColgp_Array2OfPnt = KIVBoundedArray2<KIVgp_Pnt>;
using KIVTColgp_Array2OfPnt2d = KIVBoundedArray2<KIVgp_Pnt2d>;

using KIVTColgp_HArray1OfPnt = KIVSharedArray<KIVTColgp_Array1OfPnt>;
using KIVTColgp_HArray1OfPnt2d = KIVSharedArray<KIVTColgp_Array1OfPnt2d>;
using KIVTColgp_HArray1OfVec = KIVSharedArray<KIVTColgp_Array1OfVec>;
using KIVTColgp_HArray1OfVec2d = KIVSharedArray<KIVTColgp_Array1OfVec2d>;
using KIVTColgp_HArray2OfPnt = KIVSharedArray<KIVTColgp_Array2OfPnt>;
using KIVTColgp_HArray2OfPnt2d = KIVSharedArray<KIVTColgp_Array2OfPnt2d>;

using Handle_KIVTColgp_HArray1OfPnt = KIVRef<KIVTColgp_HArray1OfPnt>;
using Handle_KIVTColgp_HArray1OfPnt2d = KIVRef<KIVTColgp_HArray1OfPnt2d>;
using Handle_KIVTColgp_HArray1OfVec = KIVRef<KIVTColgp_HArray1OfVec>;
using Handle_KIVTColgp_HArray1OfVec2d = KIVRef<KIVTColgp_HArray1OfVec2d>;
using Handle_KIVTColgp_HArray2OfPnt = KIVRef<KIVTColgp_HArray2OfPnt>;
using Handle_KIVTColgp_HArray2OfPnt2d = KIVRef<KIVTColgp_HArray2OfPnt2d>;
