#pragma once

#include "KIVMathPoint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kiv {

/// Numbers the occupied cells of an unbounded cubic grid, from 0 in order of first use.
///
/// A key keeps 21 bits per axis, so cells 2^21 apart share a number: users test true distances anyway.
class HashedCells {
public:
    using Cell = std::array<std::int64_t, 3>;
    static constexpr int kNone = -1;
    /// Cells fewer than this apart along every axis are told apart.
    static constexpr std::int64_t kPeriod = 1 << 21;

    explicit HashedCells(double edge) : _edge(edge) {}

    double GetEdge() const { return _edge; }
    int Size() const { return _size; }

    Cell CellOf(const KIVMathPoint& point) const {
        return {Coordinate(point.x), Coordinate(point.y), Coordinate(point.z)};
    }

    /// The number of a cell, or kNone when it is not occupied.
    int Find(const Cell& cell) const { return _slots.empty() ? kNone : _slots[Place(Key(cell))].number; }

    /// The number of a cell, which becomes occupied.
    int Insert(const Cell& cell) {
        if (4 * static_cast<std::size_t>(_size) >= _slots.size()) Grow();
        const std::uint64_t key = Key(cell);
        Slot& slot = _slots[Place(key)];
        if (slot.number == kNone) slot = {key, _size++};
        return slot.number;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        int number = kNone;
    };

    std::int64_t Coordinate(double x) const {
        constexpr double kLimit = 0x1p61;
        const double cell = std::floor(x / _edge);
        return static_cast<std::int64_t>(cell > -kLimit ? std::min(cell, kLimit) : -kLimit); // NaN goes to one side
    }

    static std::uint64_t Key(const Cell& cell) {
        constexpr std::int64_t kMask = kPeriod - 1;
        return static_cast<std::uint64_t>(((cell[0] & kMask) * kPeriod + (cell[1] & kMask)) * kPeriod +
                                          (cell[2] & kMask));
    }

    /// Where the key is, or else would go: linear probing in a table that is at most a quarter full.
    std::size_t Place(std::uint64_t key) const {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
        const std::size_t mask = _slots.size() - 1;
        std::uint64_t hash = key * kGoldenRatio;
        hash = (hash ^ (hash >> 32)) * kGoldenRatio;
        std::size_t place = (hash >> 32) & mask;
        while (_slots[place].number != kNone && _slots[place].key != key) place = (place + 1) & mask;
        return place;
    }

    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * _slots.size()));
        old.swap(_slots);
        for (const Slot& slot : old)
            if (slot.number != kNone) _slots[Place(slot.key)] = slot;
    }

    double _edge;
    std::vector<Slot> _slots;
    int _size = 0;
};

} // namespace kiv
