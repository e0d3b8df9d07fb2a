#pragma once

#include "KIVMathBox.h"

#include <span>
#include <vector>

/// An adaptive binary partition of finite points: each cell is cut across the middle of its longest edge, and its two
/// halves shrink to their points. Immutable.
class KIVMarshPointTree {
public:
    /// A stretch of the sorted points.
    struct Cell {
        KIVMathBox box;
        int first = 0;
        int count = 0;
        int child = 0; ///< the first of two consecutive cells; 0 for a leaf

        bool IsLeaf() const { return child == 0; }
        double SquareDiagonal() const { return box.GetExtent().SquareNorm(); }

        /// The square of the smallest distance to another box, or to a point.
        double SquareGapTo(const KIVMathBox& other) const {
            const KIVMathVector below = box.GetLowLimit() - other.GetHighLimit();
            const KIVMathVector above = other.GetLowLimit() - box.GetHighLimit();
            const auto gap = [](double a, double b) { return std::max(std::max(a, b), 0.0); };
            return KIVMathVector(gap(below.x, above.x), gap(below.y, above.y), gap(below.z, above.z)).SquareNorm();
        }
        double SquareGapTo(const KIVMathPoint& point) const { return SquareGapTo(KIVMathBox(point, point)); }
    };

    static constexpr int kRoot = 0;

    /// Only a leaf whose points coincide holds more than `leafSize`.
    KIVMarshPointTree(std::span<const KIVMathPoint> points, int leafSize);

    int GetCellCount() const { return static_cast<int>(_cells.size()); }
    const Cell& GetCell(int number) const { return _cells[number]; }

    /// The points of a cell, and where each stood in the constructor's array.
    std::span<const KIVMathPoint> GetPoints(const Cell& cell) const {
        return std::span(_points).subspan(cell.first, cell.count);
    }
    std::span<const int> GetIndexes(const Cell& cell) const {
        return std::span(_indexes).subspan(cell.first, cell.count);
    }

private:
    void AddCell(int first, int count);
    void Split(int number);

    std::vector<KIVMathPoint> _points;
    std::vector<int> _indexes;
    std::vector<Cell> _cells;
};
