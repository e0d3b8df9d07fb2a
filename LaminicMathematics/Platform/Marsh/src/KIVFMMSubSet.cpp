/*
 * Cuts the offered centres down to the nearest ones, then tells which position to process first
 * and which centres belong together. Both queries cut first, since the list may exceed its
 * capacity between insertions.
 */
#include "KIVFMMSubSet.h"

namespace {

constexpr double kMinSpacingRatio = 0.6; // of the closest pair to the own centre's nearest neighbour

} // namespace

void KIVFMMSubSet::KeepNearest() {
    if (_others.size() <= _capacity) return;
    // Pairs compare by distance, then by position, which settles ties at the cut.
    std::nth_element(_others.begin(), _others.begin() + (_capacity - 1), _others.end());
    _others.resize(_capacity);
    _squareReach = _others.back().first;
}

void KIVFMMSubSet::CheckCondition(int& position) {
    KeepNearest();
    position = _own;
    if (_others.empty()) return;
    // With the nearest neighbour at squared distance 1, a pair must lie below 0.36 to displace the
    // own centre.
    double closest = kMinSpacingRatio * kMinSpacingRatio * std::min_element(_others.begin(), _others.end())->first;
    _points.clear();
    for (const auto& other : _others) {
        const KIVMathPoint point = _centres[_order[other.second]];
        for (const KIVMathPoint& earlier : _points) {
            const double squareDistance = point.SquareDistanceTo(earlier);
            if (squareDistance >= closest) continue;
            closest = squareDistance;
            position = other.second;
        }
        _points.push_back(point);
    }
}

void KIVFMMSubSet::GetListOfIndexes(KIVRawCollint& centres) {
    KeepNearest();
    centres.RemoveAll();
    if (_own != kNone) centres.Append(_order[_own]);
    for (const auto& other : _others) centres.Append(_order[other.second]);
}
