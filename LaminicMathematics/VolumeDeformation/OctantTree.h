#pragma once

#include "KIVMVDPoint.h"
#include "Octant.h"

#include <span>

/// An octree over finite points, which it borrows.
class OctantTree {
public:
    virtual ~OctantTree() = default;

    /// The root is the smallest cube centred on the box of the points. A cell is split when it holds more than
    /// `maxPointsPerLeaf` points that do not all coincide and its half size exceeds twice `minHalfSize`; when it holds
    /// any and lies above `depth`; and when it holds none and lies above `depth` - 1. Cells without points are made
    /// only with `keepEmpty`. No points give no root. The mask may be null, and a missing flag is not set.
    void Build(const KIVMVDPoints* points, int maxPointsPerLeaf, double minHalfSize, int depth, bool keepEmpty,
               const std::vector<bool>* mask);

    /// The points strictly closer than the radius, in the order of the tree.
    void SearchInRadius(const KIVMVDPoint& centre, double radius, std::vector<int>& indices,
                        std::vector<double>& squaredDistances) const;

    void Clear();

    const Octant* GetRoot() const { return _root.get(); }
    int GetLeafCount() const { return _leafCount; }
    /// Child by child, and in increasing order within a leaf.
    std::span<const int> GetPointIds(const Octant& cell) const {
        return std::span(_order).subspan(cell.firstPoint, cell.pointCount);
    }

protected:
    KIVMathPoint GetPoint(int index) const { return kiv::FromArray((*_points)[index]); }

    const KIVMVDPoints* _points = nullptr;
    int _leafCount = 0;

private:
    struct Rules;

    std::unique_ptr<Octant> CreateOctant(const KIVMathPoint& centre, double halfSize, const Octant* parent, int first,
                                         int count, const Rules& rules);
    bool MustSplit(const Octant& cell, const Rules& rules) const;
    std::array<int, 8> SortByChild(const Octant& cell);
    void CollectInSphere(const Octant& cell, const KIVMathPoint& centre, double squaredRadius,
                         std::vector<int>& indices, std::vector<double>& squaredDistances) const;

    std::unique_ptr<Octant> _root;
    std::vector<int> _order; // of the points: those of each cell are one run of it
};
