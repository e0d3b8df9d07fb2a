/*
 * Gathers the leaf voxels around a voxel, and its brothers. The first request walks the octree
 * from the ancestors down and keeps what it finds in _neighbours. Later requests start from that
 * list and only replace the entries that have been refined since. Both ways rely on the same
 * geometric test, which needs nothing but the centres and half sizes of two cells.
 */
#include "Voxel.h"
#include "VoxelTree.h"

#include <algorithm>

// Moves the centre of the smaller cell along one axis by both half sizes, towards the larger, and
// asks whether it lands strictly inside. With a large cell at 0 of half size 2 and a small one at
// (3, 1, 1) of half size 1, x moves from 3 to 0, so face becomes -1. The sign points from the
// smaller cell to the larger, or from this cell to the other if they are equal.
bool Voxel::HasCommonFace(const Octant& other, int& face) const {
    face = 0;
    // Sizes and centres of cells are equal or differ by a half size at least, however small that is.
    const double tolerance = std::min({1e-6, halfSize / 4, other.halfSize / 4});
    const bool isLarger = halfSize - other.halfSize > tolerance;
    const Octant& large = isLarger ? *this : other;
    const Octant& small = isLarger ? other : *this;
    const auto isInsideLarge = [&](const KIVMathPoint& point) {
        for (int axis = 0; axis < 3; ++axis)
            if (!(large.centre[axis] - large.halfSize < point[axis] &&
                  point[axis] < large.centre[axis] + large.halfSize))
                return false;
        return true;
    };
    for (int axis = 0; axis < 3; ++axis) {
        const double distance = large.centre[axis] - small.centre[axis];
        if (std::abs(distance) < tolerance) continue;
        const int sign = distance < 0 ? -1 : 1;
        KIVMathPoint moved = small.centre;
        moved[axis] += sign * (large.halfSize + small.halfSize);
        if (isInsideLarge(moved)) {
            face = sign * (axis + 1);
            return true;
        }
    }
    return false;
}

bool Voxel::Touches(const Octant& other) const {
    int face;
    return HasCommonFace(other, face);
}

Voxel* Voxel::VoxelOf(Octant& cell) const {
    return cell.IsVoxel() ? static_cast<Voxel*>(&cell) : _tree.OctantToVoxel(&cell);
}

// An empty list stands for "not searched yet", so a voxel without neighbours searches again at
// each call. The reference is to the member, whose contents the next call may replace.
const std::vector<Voxel*>& Voxel::FindNeighbours() {
    if (_neighbours.empty())
        SearchNeighbours();
    else
        CollectRefinedNeighbours();
    return _neighbours;
}

/// Breadth first from the ancestors, the parent first, through the cells that touch this one.
void Voxel::SearchNeighbours() {
    std::vector<const Octant*> ancestors;
    for (const Octant* cell = parent; cell; cell = cell->parent) ancestors.push_back(cell);
    // The ancestors are all expanded at the start. Queueing one of them again would list its
    // leaves twice.
    const auto isAncestor = [&](const Octant* cell) { return std::ranges::find(ancestors, cell) != ancestors.end(); };

    std::vector<Octant*> queue;
    const auto expand = [&](const Octant& cell) {
        for (const auto& child : cell.children)
            if (child && Touches(*child) && !isAncestor(child.get())) queue.push_back(child.get());
    };
    for (const Octant* ancestor : ancestors) expand(*ancestor);
    // The loop goes by index because expand appends to the queue while it runs.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        Octant& cell = *queue[next];
        if (!cell.leaf) {
            expand(cell);
        } else if (Voxel* voxel = VoxelOf(cell)) {
            // The voxel got for a leaf cell may itself be refined, and then the search goes on
            // through its children.
            if (voxel->leaf)
                _neighbours.push_back(voxel);
            else if (!isAncestor(voxel))
                expand(*voxel);
        }
    }
}

void Voxel::CollectRefinedNeighbours() {
    std::vector<Voxel*> updated;
    for (Voxel* neighbour : _neighbours) {
        if (neighbour->leaf) {
            updated.push_back(neighbour);
            continue;
        }
        // A refined neighbour must have all eight children, as each is dereferenced.
        for (int child = 0; child < 8; ++child)
            if (Touches(*neighbour->children[child])) updated.push_back(neighbour->GetRefinedChild(child));
    }
    _neighbours = std::move(updated);
}

std::vector<Voxel*> Voxel::GetBrothers() const {
    std::vector<Voxel*> brothers;
    if (!parent) return brothers;
    for (const auto& child : parent->children) {
        Voxel* voxel = child && child->leaf ? VoxelOf(*child) : nullptr;
        if (voxel && voxel != this) brothers.push_back(voxel);
    }
    return brothers;
}
