#pragma once

#include "KIVMathProgressContext.h"
#include "KIVSearchLevelBox.h"

#include <optional>

/// Puts the centres in a seeded random order, and gives each a subset: itself and the nearest of those that come later.
/// The subsets are thus local at first and span the whole cloud at the end, where they shrink to one centre.
///
/// Call the setters, FindAllClosest, then GetSubSet. Operations give 0 on success.
class KIVFMMFindClosestPoints {
public:
    /// Borrows the centres, and runs Init.
    KIVFMMFindClosestPoints(std::span<const KIVMathPoint> centres, int seed, bool reorder);

    /// Shuffles the centres; with `reorder`, a farthest-point sample then comes last.
    int Init(int seed, bool reorder);
    void SetProgressContext(KIVMathProgressContext* progress) { _progress = progress; }
    /// 50 by default.
    void SetSubSetSize(int size) { _subsetSize = size; }

    /// Once after each Init. Returns 110 when interrupted.
    int FindAllClosest();
    /// Appends the ascending subset of a centre; 1 when there is no such centre.
    int GetSubSet(int centre, KIVRawCollint& subset) const;

    /// The centre at each position.
    std::span<const int> GetOrder() const { return _order; }

private:
    int Count() const { return static_cast<int>(_centres.size()); }
    const KIVMathPoint& CentreAt(int position) const { return _centres[_order[position]]; }

    void Shuffle(int seed);
    int ReOrder();
    void FindClosest(int position, KIVFMMSubSet& subset);
    void TraceStatistics() const;

    std::span<const KIVMathPoint> _centres;
    std::vector<int> _order;
    std::vector<int> _inverse;
    std::vector<KIVRawCollint> _subsets; // by centre
    std::optional<KIVSearchLevelBox> _searchBox;
    KIVRef<KIVMathProgressContext> _progress;
    int _window = 0; // the number of positions still to process
    int _subsetSize = 50;
    int _findCount = 0;
    int _swapCount = 0;
};
