#pragma once

#include "KIVBoundedArray1.h"

#include <gmock/gmock.h>

#include <vector>

/// Matches a callable that raises KIVStandard_Error with exactly this message.
inline auto Raises(const char* message) {
    return testing::ThrowsMessage<KIVStandard_Error>(testing::StrEq(message));
}

/// A copy indexed from 1.
template <class T>
KIVBoundedArray1<T> Bounded(const std::vector<T>& items) {
    KIVBoundedArray1<T> array(1, static_cast<int>(items.size()));
    std::copy(items.begin(), items.end(), array.begin());
    return array;
}

template <class Array>
auto Listed(const Array& array) {
    return std::vector(array.Items().begin(), array.Items().end());
}
