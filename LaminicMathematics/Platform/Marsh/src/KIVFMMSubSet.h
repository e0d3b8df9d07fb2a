#pragma once

#include "KIVRawColl.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

/// A centre and the nearest of the others that it is offered, up to a size in all.
///
/// It takes POSITIONS in a processing order and gives back CENTRE indexes. Of equally near ones it keeps the earliest.
class KIVFMMSubSet {
public:
    /// order[position] is a centre and inverse[centre] its position; the arrays are borrowed.
    KIVFMMSubSet(int size, std::span<const KIVMathPoint> centres, std::span<const int> order,
                 std::span<const int> inverse)
        : _capacity(std::max(size, 1) - 1), _centres(centres), _order(order), _inverse(inverse) {}

    /// Empties the subset.
    void RAZ() {
        _own = kNone;
        _others.clear();
        _squareReach = _capacity > 0 ? std::numeric_limits<double>::infinity() : -1;
    }

    /// The first one after RAZ is the subset's own centre, which is ignored if it comes again. Offer others once each.
    void InsertElement(int position, double squareDistance) {
        if (_own == kNone) _own = position;
        if (position == _own || squareDistance > _squareReach) return;
        _others.emplace_back(squareDistance, position);
        // Weeding in batches is cheaper than keeping a heap.
        if (_others.size() == 2 * _capacity) KeepNearest();
    }
    void InsertCentre(int centre, double squareDistance) {
        if (squareDistance <= _squareReach) InsertElement(_inverse[centre], squareDistance);
    }

    /// No centre beyond this squared distance can enter any more.
    double GetSquareReach() const { return _squareReach; }

    /// Gives the position that is to be processed first: the own one, unless two other members are much closer to each
    /// other than any is to it. Crowded places are thus thinned first, and every subset is about evenly spread, which a
    /// local cardinal function needs. Following the answers ends, since the nearest distance falls each time.
    void CheckCondition(int& position);

    /// Replaces the list by the centres, the own one first.
    void GetListOfIndexes(KIVRawCollint& centres);

private:
    static constexpr int kNone = -1;

    void KeepNearest();

    std::size_t _capacity;
    std::span<const KIVMathPoint> _centres;
    std::span<const int> _order;
    std::span<const int> _inverse;
    int _own = kNone;
    std::vector<std::pair<double, int>> _others; // squared distance, position
    double _squareReach = -1;
    std::vector<KIVMathPoint> _points; // scratch: those of _others
};
