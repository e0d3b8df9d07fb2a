#pragma once

#include <queue>
#include <vector>

namespace kiv {

/// A table of the items with the largest values. A new item takes the first free slot, or else the slot of the smallest
/// value, the last of equals, unless that is above its own.
class LargestValues {
public:
    explicit LargestValues(int capacity) : _capacity(capacity) {}

    void Offer(int item, double value) {
        if (std::ssize(_items) < _capacity) {
            _slots.emplace(-value, _items.size());
            _items.push_back(item);
        } else if (!_slots.empty() && -_slots.top().first <= value) {
            const std::size_t slot = _slots.top().second;
            _slots.pop();
            _slots.emplace(-value, slot);
            _items[slot] = item;
        }
    }

    /// In the order of their slots.
    const std::vector<int>& Items() const { return _items; }

private:
    int _capacity;
    std::vector<int> _items;
    std::priority_queue<std::pair<double, std::size_t>> _slots; // minus the value, so the one to replace is on top
};

} // namespace kiv
