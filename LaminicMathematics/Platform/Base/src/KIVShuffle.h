#pragma once

#include <utility>
#include <vector>

namespace kiv {

/// The Fisher-Yates shuffle; draw(count) gives an index below count. Unlike std::shuffle, it gives the same order with
/// every standard library.
template <class T, class Draw>
void Shuffle(std::vector<T>& items, Draw draw) {
    for (std::size_t count = items.size(); count > 1; --count) {
        const std::size_t other = draw(count);
        if (other != count - 1) std::swap(items[count - 1], items[other]);
    }
}

} // namespace kiv
