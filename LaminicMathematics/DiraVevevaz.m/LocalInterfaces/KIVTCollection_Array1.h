#pragma once

#include "KIVBoundedArray1.h"
#include "KIVMMgt_TShared.h"

#include <new>

/// The bounded array of the fitting stack, which is never empty.
template <class T>
class KIVTCollection_Array1 : public KIVBoundedArray1<T> {
public:
    KIVTCollection_Array1(int lower, int upper) : KIVBoundedArray1<T>(Create(lower, upper)) {}

private:
    static KIVBoundedArray1<T> Create(int lower, int upper) {
        if (upper < lower) KIVStandard_Error::Raise("KIVTCollection_Array1::Create");
        try {
            return {lower, upper};
        } catch (const std::bad_alloc&) {
            KIVStandard_Error::Raise("Array1 : Allocation failed");
        }
    }
};

/// Such an array for handles to share, as the class of the given name.
template <class T, const char* kName>
class KIVTCollection_HArray1 : public KIVSharedArray<KIVTCollection_Array1<T>> {
public:
    using KIVSharedArray<KIVTCollection_Array1<T>>::KIVSharedArray;

    const KIVStandard_Type& DynamicType() const override {
        static const KIVStandard_Type type(kName, sizeof(*this),
                                           {&KIVMMgt_TShared_Type_(), &KIVStandard_Transient_Type_()});
        return type;
    }
};
