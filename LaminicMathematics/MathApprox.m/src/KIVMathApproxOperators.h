#pragma once

#include "KIVError.h"

#include <new>
#include <utility>

namespace kiv {

/// A new object; null when its constructor refuses the arguments or memory runs out.
template <class Object, class... Arguments>
Object* CreateOrNull(Arguments&&... arguments) {
    try {
        const ZMDTkCompatCtx guard;
        return new Object(std::forward<Arguments>(arguments)...);
    } catch (const KIVError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

/// Stores a setting that is acceptable. Returns the number of values rejected: 0 or 1.
inline int StoreIf(bool isAcceptable, int value, int& setting) {
    if (isAcceptable) setting = value;
    return isAcceptable ? 0 : 1;
}

} // namespace kiv
