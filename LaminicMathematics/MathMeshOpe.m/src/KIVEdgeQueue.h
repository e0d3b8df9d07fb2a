#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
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

/// The candidates of a pass: at most one record for each edge. A record has a member `edge`, and `Before` orders the
/// records totally, so the order in which they come out owes nothing to how they are stored.
///
/// The records lie in an array by edge, in blocks of consecutive edges; a heap orders the blocks by their first
/// records. The edges around a vertex have close numbers, so judging them again after a move stays within a few
/// blocks and a small heap, where a heap of all the records would be read all over.
template <class Record, class Before>
class KIVEdgeQueue {
public:
    explicit KIVEdgeQueue(int nbEdges)
        : _records(nbEdges), _blocks((nbEdges + kBlockSize - 1) / kBlockSize), _places(_blocks.size(), kAbsent) {}

    bool IsEmpty() const { return _heap.empty(); }
    Record GetFirst() const { return _heap.front().first; }
    /// Null when the edge has no record. Valid until the queue changes.
    const Record* Find(int edge) const { return Holds(edge) ? &_records[edge] : nullptr; }

    /// Asks for the record of the edge to be brought into the cache.
    void Prefetch(int edge) const { kiv::Prefetch(&_records[edge]); }

    /// Replaces the record of the same edge.
    void Add(const Record& record) {
        const int edge = record.edge;
        const int index = edge / kBlockSize;
        Block& block = _blocks[index];
        const bool held = Holds(edge);
        if (held && _records[edge] == record) return;
        const bool wasFirst = held && block.first == edge;
        const bool putBack = wasFirst && Before()(_records[edge], record);
        _records[edge] = record;
        block.held |= Bit(edge);
        if (putBack) {
            Rescan(index);
        } else if (wasFirst || block.first == kAbsent || Before()(record, _records[block.first])) {
            block.first = edge;
            Settle(index);
        }
    }

    void Remove(int edge) {
        if (!Holds(edge)) return;
        const int index = edge / kBlockSize;
        _blocks[index].held &= ~Bit(edge);
        if (_blocks[index].first == edge) Rescan(index);
    }

private:
    static constexpr int kAbsent = -1;
    static constexpr int kBlockSize = 32;
    static constexpr int kArity = 4;

    struct Block {
        std::uint32_t held = 0; // a bit for each edge of the block that has a record
        int first = kAbsent;    // the edge of its first record
    };

    /// The first record of a block, and the block.
    struct Entry {
        Record first;
        int block;
    };

    static std::uint32_t Bit(int edge) { return std::uint32_t{1} << (edge % kBlockSize); }
    bool Holds(int edge) const { return (_blocks[edge / kBlockSize].held & Bit(edge)) != 0; }
    int Size() const { return static_cast<int>(_heap.size()); }

    /// Finds the first record of the block again, after that one has gone back or left.
    void Rescan(int index) {
        Block& block = _blocks[index];
        if (block.held == 0) {
            block.first = kAbsent;
            return Leave(index);
        }
        block.first = kAbsent;
        for (std::uint32_t held = block.held; held != 0; held &= held - 1) {
            const int edge = index * kBlockSize + std::countr_zero(held);
            if (block.first == kAbsent || Before()(_records[edge], _records[block.first])) block.first = edge;
        }
        Settle(index);
    }

    /// Puts the block in its place in the heap, with its present first record.
    void Settle(int index) {
        const Entry entry{_records[_blocks[index].first], index};
        int hole = _places[index];
        if (hole == kAbsent) {
            hole = Size();
            _heap.push_back(entry);
        }
        Sift(hole, entry);
    }

    void Leave(int index) {
        const int place = _places[index];
        if (place == kAbsent) return;
        _places[index] = kAbsent;
        const Entry last = _heap.back();
        _heap.pop_back();
        if (place < Size()) Sift(place, last);
    }

    void Put(int place, const Entry& entry) {
        _heap[place] = entry;
        _places[entry.block] = place;
    }

    /// Moves the hole up or down to where the entry belongs.
    void Sift(int hole, const Entry& entry) {
        const auto before = [](const Entry& a, const Entry& b) { return Before()(a.first, b.first); };
        while (hole > 0 && before(entry, _heap[(hole - 1) / kArity])) {
            const int parent = (hole - 1) / kArity;
            Put(hole, _heap[parent]);
            hole = parent;
        }
        while (kArity * hole + 1 < Size()) {
            const auto children = _heap.begin() + kArity * hole + 1;
            const auto best =
                std::min_element(children, children + std::min<std::ptrdiff_t>(kArity, _heap.end() - children), before);
            if (!before(*best, entry)) break;
            Put(hole, *best);
            hole = static_cast<int>(best - _heap.begin());
        }
        Put(hole, entry);
    }

    std::vector<Record> _records; // by edge
    std::vector<Block> _blocks;
    std::vector<Entry> _heap;
    std::vector<int> _places; // by block
};
