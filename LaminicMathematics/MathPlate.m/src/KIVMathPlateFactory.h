#pragma once

#include "KIVRef.h"

#include <new>
#include <utility>

namespace kiv {

/// A new array, whose first reference the result holds.
template <class Array, class... Arguments>
KIVRef<Array> NewPlateArray(Arguments&&... arguments) {
    return KIVRef<Array>::Adopt(new Array(std::forward<Arguments>(arguments)...));
}

/// The body of an exported factory: gives the caller the array that `make` returns, or null when memory runs out.
template <class Make>
auto HandOutPlateArray(Make make) -> decltype(make().Detach()) {
    try {
        return make().Detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace kiv
