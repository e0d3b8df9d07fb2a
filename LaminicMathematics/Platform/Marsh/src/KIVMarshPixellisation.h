#pragma once

#include "HashedCells.h"
#include "KIVMathBox.h"

#include <span>
#include <vector>

/// A grid of points that answers "which points lie within this radius?".
///
/// Only occupied cells take memory. Points are indexed from 0 in order of insertion, and duplicates are kept. "Within"
/// includes the radius itself and is tested exactly, for any radius; one near the cell size is fastest. Operations that
/// return an int give 0, or 1 when the cell size is not positive or an array is null. Const operations are re-entrant.
class KIVMarshPixellisation {
public:
    /// The points that one query found, in no particular order. One iterator may serve many queries.
    class Iterator {
    public:
        /// The index of the next point, or -1 after the last.
        int Next() { return _position < _found.size() ? _found[_position++] : -1; }

    private:
        friend KIVMarshPixellisation;
        std::vector<int> _found;
        std::size_t _position = 0;
    };

    /// Distances are tested exactly, so the resolution changes no answer.
    KIVMarshPixellisation(double cell, double /*resolution*/) : _cells(cell) {}

    int AddPointInPartition(const KIVMathPoint& point);
    /// `firstIndex` receives the index of the first of these points.
    int AddTableOfPointsInPartition(int count, const KIVMathPoint* points, int& firstIndex);

    int GetNbPoints() const { return static_cast<int>(_entries.size()); }
    const KIVMathPoint& GetPoint(int index) const { return _entries[index].point; }

    bool ExistePointInPartition(const KIVMathPoint& point, double radius) const;
    /// The index of the nearest point within the radius, the first of equals, or -1.
    int FindNearest(const KIVMathPoint& point, double radius) const;
    int GetIterator(const KIVMathPoint& point, double radius, Iterator& iterator) const;

    /// Visits the points in a shuffled but reproducible order, and adds those with no stored point within the radius:
    /// the kept ones are then more than the radius apart, and every point is within the radius of one. `flags` becomes
    /// one byte per point, 1 when kept. The bounding box takes all the points, kept or not.
    int FiltrageAlea(int count, const KIVMathPoint* points, double radius, std::vector<unsigned char>& flags);

    /// Holds the stored points and those given to UpdateBoundingBox or FiltrageAlea. It limits nothing.
    const KIVMathBox& GetBoundingBox() const { return _box; }
    void UpdateBoundingBox(std::span<const KIVMathPoint> points);

private:
    struct Entry {
        KIVMathPoint point;
        int previousInCell;
    };

    bool IsValid() const { return _cells.GetEdge() > 0; }

    /// Calls visit(index, squared distance) until it returns true, and tells whether it did.
    template <class Visit>
    bool AnyWithin(const KIVMathPoint& point, double radius, Visit visit) const;

    kiv::HashedCells _cells;
    std::vector<int> _lastInCell;
    std::vector<Entry> _entries;
    KIVMathBox _box;
};
