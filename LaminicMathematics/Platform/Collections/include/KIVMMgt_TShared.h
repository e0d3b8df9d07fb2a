#pragma once

#include "KIVRef.h"
#include "KIVRefCounted.h"
#include "KIVStandard_Type.h"

KIV_EXPORT const KIVStandard_Type& KIVStandard_Transient_Type_();
KIV_EXPORT const KIVStandard_Type& KIVMMgt_TShared_Type_();

/// A counted object that knows its class.
class KIV_EXPORT KIVStandard_Transient : public KIVRefCounted {
public:
    virtual const KIVStandard_Type& DynamicType() const { return KIVStandard_Transient_Type_(); }
    bool IsKind(const KIVStandard_Type& type) const { return DynamicType().SubType(type); }
};

/// The base of objects that are made with `new` and held through handles; the last handle deletes the object.
/// A handle is a KIVRef, and the null handle is nullptr.
class KIV_EXPORT KIVMMgt_TShared : public KIVStandard_Transient {
public:
    const KIVStandard_Type& DynamicType() const override { return KIVMMgt_TShared_Type_(); }
};

using Handle_KIVMMgt_TShared = KIVRef<KIVMMgt_TShared>;

/// A bounded array that handles can share. It has the constructors and operations of that array.
template <class Array>
class KIVSharedArray : public KIVMMgt_TShared, public Array {
public:
    using Array::Array;
    explicit KIVSharedArray(Array array) : Array(std::move(array)) {}
};
