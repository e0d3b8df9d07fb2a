/*
 * Searches a point tree that is built once, while removals only mark centres and lower the counts
 * of the cells above them. A search skips cells whose count has reached 0 and visits the nearer
 * child first.
 */
#include "KIVSearchLevelBox.h"

#include <utility>

namespace {

constexpr int kLeafSize = 32;

} // namespace

KIVSearchLevelBox::KIVSearchLevelBox(std::span<const KIVMathPoint> centres)
    : _tree(centres, kLeafSize), _places(centres.size()), _removed(centres.size()), _remaining(_tree.GetCellCount()) {
    int place = 0;
    // Inverts the tree's order: for indexes 2, 0, 1 the places are 1, 2, 0.
    for (const int centre : _tree.GetIndexes(_tree.GetCell(KIVMarshPointTree::kRoot))) _places[centre] = place++;
    for (int number = 0; number < _tree.GetCellCount(); ++number) _remaining[number] = _tree.GetCell(number).count;
}

void KIVSearchLevelBox::RemoveIndex(int centre) {
    const int place = _places[centre];
    // A second removal must not lower the counts again.
    if (std::exchange(_removed[place], true)) return;
    for (int number = KIVMarshPointTree::kRoot;;) {
        --_remaining[number];
        const KIVMarshPointTree::Cell& cell = _tree.GetCell(number);
        if (cell.IsLeaf()) return;
        // Siblings hold consecutive ranges of places, so the second one's start tells them apart.
        number = place < _tree.GetCell(cell.child + 1).first ? cell.child : cell.child + 1;
    }
}

void KIVSearchLevelBox::Search(int number, const KIVMathPoint& point, KIVFMMSubSet& subset) const {
    if (_remaining[number] == 0) return;
    const KIVMarshPointTree::Cell& cell = _tree.GetCell(number);
    if (cell.IsLeaf()) {
        const auto points = _tree.GetPoints(cell);
        const auto indexes = _tree.GetIndexes(cell);
        for (int i = 0; i < cell.count; ++i)
            if (!_removed[cell.first + i]) subset.InsertCentre(indexes[i], point.SquareDistanceTo(points[i]));
        return;
    }
    const auto withGap = [&](int child) { return std::pair(_tree.GetCell(child).SquareGapTo(point), child); };
    auto nearer = withGap(cell.child), farther = withGap(cell.child + 1);
    if (farther < nearer) std::swap(nearer, farther);
    // The reach is read anew for the farther child, as the nearer one may have shrunk it.
    for (const auto& [squareGap, child] : {nearer, farther})
        if (squareGap <= subset.GetSquareReach()) Search(child, point, subset);
}
