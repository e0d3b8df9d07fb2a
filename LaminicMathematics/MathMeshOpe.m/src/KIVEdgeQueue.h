#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace kiv {

/// A hint that the memory will soon be read.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

} // namespace kiv

/// The candidates of a pass: a heap that holds at most one record for each edge. A record has a member `edge`,
/// and `Before` orders the records totally, so the order in which they come out owes nothing to the heap.
template <class Record, class Before>
class KIVEdgeQueue {
public:
    explicit KIVEdgeQueue(int nbEdges) : _places(nbEdges, kAbsent) {}

    bool IsEmpty() const { return _heap.empty(); }
    Record GetFirst() const { return _heap.front(); }
    /// Null when the edge has no record. Valid until the queue changes.
    const Record* Find(int edge) const { return _places[edge] == kAbsent ? nullptr : &_heap[_places[edge]]; }

    /// Asks for the record of the edge to be brought into the cache, where it has one.
    void Prefetch(int edge) const {
        if (const int place = _places[edge]; place != kAbsent) kiv::Prefetch(&_heap[place]);
    }

    /// Replaces the record of the same edge.
    void Add(const Record& record) {
        const int place = _places[record.edge];
        if (place == kAbsent) {
            _heap.push_back(record);
            Settle(Size() - 1, record);
        } else if (_heap[place] != record) {
            Settle(place, record);
        }
    }

    void Remove(int edge) {
        const int place = _places[edge];
        if (place == kAbsent) return;
        _places[edge] = kAbsent;
        const Record last = _heap.back();
        _heap.pop_back();
        if (place < Size()) Settle(place, last);
    }

private:
    static constexpr int kAbsent = -1;
    static constexpr int kArity = 4; // half the levels of a binary heap, and half its cache misses

    int Size() const { return static_cast<int>(_heap.size()); }

    void Put(int place, const Record& record) {
        _heap[place] = record;
        _places[record.edge] = place;
    }

    /// Moves the hole up or down to where the record belongs.
    void Settle(int hole, const Record& record) {
        const Before before;
        while (hole > 0 && before(record, _heap[(hole - 1) / kArity])) {
            const int parent = (hole - 1) / kArity;
            Put(hole, _heap[parent]);
            hole = parent;
        }
        while (kArity * hole + 1 < Size()) {
            const auto children = _heap.begin() + kArity * hole + 1;
            const auto best =
                std::min_element(children, children + std::min<std::ptrdiff_t>(kArity, _heap.end() - children), before);
            if (!before(*best, record)) break;
            Put(hole, *best);
            hole = static_cast<int>(best - _heap.begin());
        }
        Put(hole, record);
    }

    std::vector<Record> _heap;
    std::vector<int> _places; // by edge
};
