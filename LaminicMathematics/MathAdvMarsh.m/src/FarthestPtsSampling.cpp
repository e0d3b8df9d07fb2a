/*
 * Picks points that are spread far apart, using a k-d tree to avoid measuring every point after
 * every choice. Build sorts the candidates into nested ranges of slots with bounding boxes. Choose
 * then marks a slot and lets Update lower the distances to the nearest chosen point, skipping
 * nodes that cannot change. The root therefore always knows the next point to take.
 */
#include "FarthestPtsSampling.h"

#include "KIVMathBox.h"

namespace {

constexpr int kLeafSize = 32;
constexpr double kChosen = -1; // as a distance: below that of any point still to choose

/// A k-d tree whose nodes know their point that is farthest from the chosen ones. A new choice changes nothing in a
/// node that lies farther from it than that.
class DistanceTree {
public:
    DistanceTree(std::span<const KIVMathPoint> points, std::span<const int> candidates) {
        _entries.reserve(candidates.size());
        for (const int index : candidates) _entries.push_back({points[index], index});
        Build(0, static_cast<int>(_entries.size()));
    }

    // Build reorders the entries, so a point's slot has to be looked up. The search is linear but
    // is needed only for the first choice.
    int SlotOf(int index) const {
        const auto found =
            std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.index == index; });
        return static_cast<int>(found - _entries.begin());
    }

    int FarthestSlot() const { return _nodes.front().farthest; }

    /// Returns the index of the point.
    int Choose(int slot) {
        // Must precede Update, which compares this value. Squared distances are never negative, so
        // the minimum taken there keeps the mark.
        _entries[slot].squareDistance = kChosen;
        Update(0, slot);
        return _entries[slot].index;
    }

private:
    struct Entry {
        KIVMathPoint point;
        int index;
        // Infinite until the first choice, which therefore reaches every node.
        double squareDistance = std::numeric_limits<double>::infinity();
    };

    /// Covers a range of slots. Its first child, if it has children, is the next node.
    struct Node {
        KIVMathBox box;
        int begin;
        int end;
        int farthest;
        // Zero marks a leaf, as node 0 is the root and nobody's child.
        int secondChild = 0;
    };

    void Build(int begin, int end) {
        KIVMathBox box;
        for (int slot = begin; slot < end; ++slot) box.AddInside(_entries[slot].point);
        // An index rather than a reference, because the recursive calls grow _nodes and may move
        // it.
        const std::size_t self = _nodes.size();
        _nodes.push_back({box, begin, end, begin});
        if (end - begin <= kLeafSize) return;

        const KIVMathVector extent = box.GetExtent();
        const int axis = extent.x >= std::max(extent.y, extent.z) ? 0 : extent.y >= extent.z ? 1 : 2;
        // Halving by count keeps the tree balanced whatever the positions: 100 candidates split
        // into 50 and 50, then into four leaves of 25.
        const int middle = begin + (end - begin) / 2;
        std::nth_element(_entries.begin() + begin, _entries.begin() + middle, _entries.begin() + end,
                         [axis](const Entry& a, const Entry& b) { return a.point[axis] < b.point[axis]; });
        Build(begin, middle);
        _nodes[self].secondChild = static_cast<int>(_nodes.size());
        Build(middle, end);
    }

    void Update(int self, int chosen) {
        Node& node = _nodes[self];
        const KIVMathPoint point = _entries[chosen].point;
        const bool holdsChosen = node.begin <= chosen && chosen < node.end;
        // No point in the node is nearer to the choice than the box is, and none has a stored
        // distance above the farthest one's. If the box is at 9 and that distance is 4, nothing
        // can drop. The node holding the choice must still be visited, since its farthest point
        // may be the one just taken.
        if (!holdsChosen && SquareDistance(node.box, point) >= _entries[node.farthest].squareDistance) return;

        if (node.secondChild) {
            Update(self + 1, chosen);
            Update(node.secondChild, chosen);
            // Needs both children up to date, including one that was skipped and kept its old
            // answer.
            node.farthest = Farther(_nodes[self + 1].farthest, _nodes[node.secondChild].farthest);
            return;
        }
        int farthest = node.begin;
        for (int slot = node.begin; slot < node.end; ++slot) {
            Entry& entry = _entries[slot];
            entry.squareDistance = std::min(entry.squareDistance, point.SquareDistanceTo(entry.point));
            farthest = Farther(farthest, slot);
        }
        node.farthest = farthest;
    }

    int Farther(int slotA, int slotB) const {
        const Entry &a = _entries[slotA], &b = _entries[slotB];
        if (a.squareDistance != b.squareDistance) return a.squareDistance > b.squareDistance ? slotA : slotB;
        // Ties go to the smaller point index, so the result does not depend on how Build arranged
        // the slots.
        return a.index < b.index ? slotA : slotB;
    }

    // Clamping gives the nearest point of the box, so a point inside has distance 0.
    static double SquareDistance(const KIVMathBox& box, const KIVMathPoint& point) {
        KIVMathPoint nearest;
        for (int axis = 0; axis < 3; ++axis)
            nearest[axis] = std::clamp(point[axis], box.GetLowLimit()[axis], box.GetHighLimit()[axis]);
        return point.SquareDistanceTo(nearest);
    }

    std::vector<Entry> _entries;
    std::vector<Node> _nodes;
};

} // namespace

std::vector<int> FarthestPtsSampling(std::span<const KIVMathPoint> points, std::span<const int> candidates, int start,
                                     int target) {
    DistanceTree tree(points, candidates);
    // There must be at least one candidate, and start is a position among the candidates, not a
    // point index.
    std::vector<int> chosen{tree.Choose(tree.SlotOf(candidates[start]))};
    while (std::ssize(chosen) < std::min<std::ptrdiff_t>(target, std::ssize(candidates)))
        chosen.push_back(tree.Choose(tree.FarthestSlot()));
    return chosen;
}
