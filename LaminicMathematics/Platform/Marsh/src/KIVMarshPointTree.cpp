/*
 * Sorts a copy of the points so that each cell is one contiguous stretch, with _indexes permuted
 * in step to lead back to the caller's order.
 */
#include "KIVMarshPointTree.h"

#include <numeric>
#include <utility>

KIVMarshPointTree::KIVMarshPointTree(std::span<const KIVMathPoint> points, int leafSize)
    : _points(points.begin(), points.end()), _indexes(points.size()) {
    std::iota(_indexes.begin(), _indexes.end(), 0);
    AddCell(0, static_cast<int>(points.size()));
    // Split appends to _cells, so this loop also reaches the new cells, parents before children.
    for (int number = 0; number < GetCellCount(); ++number)
        if (_cells[number].count > leafSize) Split(number);
}

void KIVMarshPointTree::AddCell(int first, int count) {
    _cells.push_back({KIVMathBox(std::span(_points).subspan(first, count)), first, count});
}

void KIVMarshPointTree::Split(int number) {
    // A copy, because AddCell may reallocate _cells.
    const Cell cell = _cells[number];
    const KIVMathVector extent = cell.box.GetExtent();
    const int axis = extent.x >= std::max(extent.y, extent.z) ? 0 : extent.y >= extent.z ? 1 : 2;
    const double middle = cell.box.GetCenter()[axis];

    int below = 0;
    for (int i = cell.first; i < cell.first + cell.count; ++i) {
        if (!(_points[i][axis] < middle)) continue;
        std::swap(_points[i], _points[cell.first + below]);
        std::swap(_indexes[i], _indexes[cell.first + below]);
        ++below;
    }
    // Coincident points all fall on one side; the cell then stays a leaf, whatever its count.
    if (below == 0 || below == cell.count) return;
    _cells[number].child = GetCellCount();
    AddCell(cell.first, below);
    AddCell(cell.first + below, cell.count - below);
}
