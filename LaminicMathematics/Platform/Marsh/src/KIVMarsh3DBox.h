#pragma once

#include "HashedCells.h"

#include <span>
#include <vector>

/// One occupied box of a KIVMarshBoxList: a stretch of the list's centres.
struct KIVMarsh3DBox {
    using Id = kiv::HashedCells::Cell;
    /// A box counts among its own neighbours.
    static constexpr int kAdjacentCount = 27;

    static Id GetAdjacentId(const Id& id, int neighbour) {
        return {id[0] + neighbour / 9 - 1, id[1] + neighbour / 3 % 3 - 1, id[2] + neighbour % 3 - 1};
    }

    int first = 0;
    int count = 0;
};

/// Centres grouped into cubic boxes: all those within one edge of a point are in the boxes adjacent to that point's.
class KIVMarshBoxList {
public:
    KIVMarshBoxList(std::span<const KIVMathPoint> centres, double edge);

    KIVMarsh3DBox::Id GetId(const KIVMathPoint& point) const { return _cells.CellOf(point); }

    /// Null for an empty box.
    const KIVMarsh3DBox* Find(const KIVMarsh3DBox::Id& id) const {
        const int number = _cells.Find(id);
        return number == kiv::HashedCells::kNone ? nullptr : &_boxes[number];
    }

    /// The indexes of all centres, box after box, ascending within each.
    std::span<const int> GetCentres() const { return _centres; }
    std::span<const int> GetCentres(const KIVMarsh3DBox& box) const {
        return GetCentres().subspan(box.first, box.count);
    }

private:
    kiv::HashedCells _cells;
    std::vector<KIVMarsh3DBox> _boxes;
    std::vector<int> _centres;
};
