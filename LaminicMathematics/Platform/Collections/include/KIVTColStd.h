#pragma once

#include "KIVBoundedArray2.h"
#include "KIVMMgt_TShared.h"
#include "KIVTCollection_Sequence.h"

// Collections of numbers.
using KIVTColStd_SequenceOfReal = KIVTCollection_Sequence<double>;

using KIVTColStd_Array1OfReal = KIVBoundedArray1<double>;
using KIVTColStd_Array1OfInteger = KIVBoundedArray1<int>;
using KIVTColStd_Array2OfReal = KIVBoundedArray2<double>;
using KIVTColStd_Array2OfInteger = KIVBoundedArray2<int>;

using KIVTColStd_HArray1OfReal = KIVSharedArray<KIVTColStd_Array1OfReal>;
using KIVTColStd_HArray1OfInteger = KIVSharedArray<KIVTColStd_Array1OfInteger>;
using KIVTColStd_HArray2OfReal = KIVSharedArray<KIVTColStd_Array2OfReal>;
using KIVTColStd_HArray2OfInteger = KIVSharedArray<KIVTColStd_Array2OfInteger>;

using Handle_KIVTColStd_HArray1OfReal = KIVRef<KIVTColStd_HArray1OfReal>;
using Handle_KIVTColStd_HArray1OfInteger = KIVRef<KIVTColStd_HArray1OfInteger>;
using Handle_KIVTColStd_HArray2OfReal = KIVRef<KIVTColStd_HArray2OfReal>;
using Handle_KIVTColStd_HArray2OfInteger = KIVRef<KIVTColStd_HArray2OfInteger>;
