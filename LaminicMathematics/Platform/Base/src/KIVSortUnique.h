#pragma once

#include <algorithm>
#include <vector>

namespace kiv {

/// Makes a vector an ordered set.
template <class T>
void SortUnique(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace kiv
