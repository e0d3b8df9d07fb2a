#pragma once

#include "KIVMathPoint.h"

#include <array>
#include <memory>

/// A cubic cell of an octree.
struct Octant {
    Octant(const KIVMathPoint& cellCentre, double cellHalfSize, const Octant* parentCell)
        : centre(cellCentre), halfSize(cellHalfSize), parent(parentCell), depth(parent ? parent->depth + 1 : 0) {}
    virtual ~Octant() = default;

    virtual bool IsVoxel() const { return false; }

    /// Bits 0, 1 and 2 of the child's number choose the high half along x, y and z.
    KIVMathPoint GetChildCentre(int child) const {
        const auto side = [&](int bit) { return child & bit ? 0.5 : -0.5; };
        return centre + halfSize * KIVMathVector(side(1), side(2), side(4));
    }

    KIVMathPoint centre;
    double halfSize;
    const Octant* parent;
    int depth;
    int firstPoint = 0; ///< in the order of the tree
    int pointCount = 0;
    bool marked = false; ///< a leaf with a point whose mask flag is set
    bool leaf = true;
    std::array<std::unique_ptr<Octant>, 8> children;
};
