/*
 * Sorts points into an octree and finds those within a radius. Build lists the point indices in
 * _order, and CreateOctant recurses: MustSplit decides whether a cell divides, and SortByChild
 * regroups the cell's run of _order so that each child owns a contiguous part of it.
 * SearchInRadius descends the same cells and passes over those the sphere does not reach. The tree
 * keeps only a pointer to the coordinates, so the caller's points must stay in place and unchanged
 * while it is searched.
 */
#include "OctantTree.h"

#include "KIVMathBox.h"

#include <algorithm>
#include <numeric>

namespace {

// Of the size of the root. To part closer points would take dozens of levels, with cells that share their centres.
constexpr double kCoincidence = 1e-6;

double LongestEdge(const KIVMathBox& box) {
    const KIVMathVector extent = box.GetExtent();
    return std::max({extent.x, extent.y, extent.z});
}

// Zero inside the cube. For a half size of 1 about the origin, the point (3, 0.5, 0) has the gaps
// 2, 0, 0 and gives 4.
double SquareDistanceToCube(const KIVMathPoint& point, const Octant& cell) {
    KIVMathVector gap = point - cell.centre;
    for (int axis = 0; axis < 3; ++axis) gap[axis] = std::max(0.0, std::abs(gap[axis]) - cell.halfSize);
    return gap.SquareNorm();
}

} // namespace

struct OctantTree::Rules {
    int maxPointsPerLeaf;
    double minHalfSize;
    int depth;
    bool keepEmpty;
    const std::vector<bool>* mask;
    double coincidence;

    // A mask shorter than the point list leaves the points beyond its end unflagged.
    bool IsFlagged(int point) const { return mask && point < std::ssize(*mask) && (*mask)[point]; }
};

void OctantTree::Build(const KIVMVDPoints* points, int maxPointsPerLeaf, double minHalfSize, int depth, bool keepEmpty,
                       const std::vector<bool>* mask) {
    Clear();
    if (!points || points->empty()) return;
    _points = points;
    _order.resize(points->size());
    std::iota(_order.begin(), _order.end(), 0);

    KIVMathBox box;
    for (const int point : _order) box.AddInside(GetPoint(point));
    // The root is a cube around the middle of the bounding box: a box of 4 by 2 by 1 gives a half
    // size of 2.
    _root = CreateOctant(box.GetLowLimit() + box.GetExtent() / 2, LongestEdge(box) / 2, nullptr, 0,
                         static_cast<int>(_order.size()),
                         {maxPointsPerLeaf, minHalfSize, depth, keepEmpty, mask, kCoincidence * LongestEdge(box)});
}

void OctantTree::Clear() {
    _root.reset();
    _points = nullptr;
    _order.clear();
}

std::unique_ptr<Octant> OctantTree::CreateOctant(const KIVMathPoint& centre, double halfSize, const Octant* parent,
                                                 int first, int count, const Rules& rules) {
    auto cell = std::make_unique<Octant>(centre, halfSize, parent);
    cell->firstPoint = first;
    cell->pointCount = count;
    cell->leaf = !MustSplit(*cell, rules);
    if (cell->leaf) {
        ++_leafCount;
        cell->marked = std::ranges::any_of(GetPointIds(*cell), [&](int point) { return rules.IsFlagged(point); });
        return cell;
    }

    const std::array<int, 8> counts = SortByChild(*cell);
    // The start moves on past empty children too: counts of 3, 0, 2 start the first three runs at
    // first, first + 3 and first + 3.
    for (int child = 0; child < 8; first += counts[child++])
        if (rules.keepEmpty || counts[child] > 0)
            cell->children[child] =
                CreateOctant(cell->GetChildCentre(child), halfSize / 2, cell.get(), first, counts[child], rules);
    return cell;
}

bool OctantTree::MustSplit(const Octant& cell, const Rules& rules) const {
    // Empty cells stop one level earlier than filled ones. With a depth of 3, an empty cell at
    // level 2 is a leaf, while one with points still divides.
    if (cell.pointCount == 0) return cell.depth + 1 < rules.depth;
    if (cell.depth < rules.depth) return true;
    // Asking for more than twice the minimum keeps the children's half size above it.
    if (cell.pointCount <= rules.maxPointsPerLeaf || !(cell.halfSize > 2 * rules.minHalfSize)) return false;
    KIVMathBox box;
    for (const int point : GetPointIds(cell)) box.AddInside(GetPoint(point));
    // Identical points have an edge of 0 and stop here; otherwise too many of them in one place
    // would keep dividing.
    return LongestEdge(box) > rules.coincidence;
}

/// Groups the cell's run by child, keeping its order otherwise, and counts the groups. A point on a dividing plane goes
/// to the lower side.
std::array<int, 8> OctantTree::SortByChild(const Octant& cell) {
    std::array<std::vector<int>, 8> groups;
    for (const int point : GetPointIds(cell)) {
        const KIVMathPoint p = GetPoint(point);
        // The number matches GetChildCentre: about a centre at the origin, (1, -1, 2) goes to 1 +
        // 0 + 4 = 5.
        groups[(p.x > cell.centre.x) + 2 * (p.y > cell.centre.y) + 4 * (p.z > cell.centre.z)].push_back(point);
    }
    std::array<int, 8> counts;
    // The run can be overwritten now because the groups hold copies of its indices.
    auto next = _order.begin() + cell.firstPoint;
    for (int child = 0; child < 8; ++child) {
        next = std::ranges::copy(groups[child], next).out;
        counts[child] = static_cast<int>(groups[child].size());
    }
    return counts;
}

void OctantTree::SearchInRadius(const KIVMVDPoint& centre, double radius, std::vector<int>& indices,
                                std::vector<double>& squaredDistances) const {
    indices.clear();
    squaredDistances.clear();
    if (_root) CollectInSphere(*_root, kiv::FromArray(centre), radius * radius, indices, squaredDistances);
}

void OctantTree::CollectInSphere(const Octant& cell, const KIVMathPoint& centre, double squaredRadius,
                                 std::vector<int>& indices, std::vector<double>& squaredDistances) const {
    if (!cell.leaf) {
        // Children are null where empty cells were not kept. The strict test loses nothing, since
        // points at exactly the radius are excluded as well.
        for (const auto& child : cell.children)
            if (child && SquareDistanceToCube(centre, *child) < squaredRadius)
                CollectInSphere(*child, centre, squaredRadius, indices, squaredDistances);
        return;
    }
    for (const int point : GetPointIds(cell)) {
        const double squaredDistance = GetPoint(point).SquareDistanceTo(centre);
        if (!(squaredDistance < squaredRadius)) continue;
        // The two lists stay parallel, in the order of the cells rather than by distance.
        indices.push_back(point);
        squaredDistances.push_back(squaredDistance);
    }
}
