#pragma once

#include "KIVBoundedArray2.h"

namespace kiv {

/// What a pointer or a handle designates; raises KIVStandard_Error when it is null.
template <class Pointer>
auto& Required(const Pointer& pointer) {
    if (!pointer) KIVStandard_Error::Raise("Pointeur Null");
    return *pointer;
}

/// A read-only view, indexed from 1, of a caller's array; empty when the count is not positive.
template <class T>
const KIVBoundedArray1<T> ViewOf(const T* items, std::int64_t count) {
    const int length = KIVBoundedArray1<T>::CheckedLength(1, std::max<std::int64_t>(count, 0));
    return KIVBoundedArray1<T>::Wrap(const_cast<T&>(Required(items)), 1, length);
}

/// A copy, indexed from 1, of a caller's array of pairs.
template <class T>
KIVBoundedArray2<T> TableOfPairs(const T* items, std::int64_t nbPairs) {
    const auto& view = ViewOf(items, 2 * nbPairs);
    KIVBoundedArray2<T> table(1, view.Length() / 2, 1, 2);
    std::copy(view.begin(), view.end(), table.Items().begin());
    return table;
}

} // namespace kiv
