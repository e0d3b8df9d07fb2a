/*
 * Gathers the error ratios of a grid's patches, and for the failing ones their area, votes and
 * counts by column and row, then turns these into a cut. ChooseCut takes the preferred cut, falls
 * back on a single direction when cutting both exceeds the budget, and gives none if the result
 * still does not fit. It reads the worst patch without a test, so at least one failing patch must
 * have been added. The version index keeps older rules in force for older versions.
 */
#include "KIVMathApproxGridStatistics.h"

namespace {

constexpr double kWidespreadCountShare = 0.7;
constexpr double kWidespreadAreaShare = 0.69;
constexpr double kOutlierFactor = 11;
// A floor under the median: whatever the other patches do, a ratio up to 11 * 2 = 22 is no
// outlier.
constexpr double kLeastMedian = 2;

} // namespace

KIVMathApproxGridStatistics::KIVMathApproxGridStatistics(const KIVMathApproxNetwork& network, short versionIndex)
    : _network(network), _versionIndex(versionIndex), _tallies{std::vector<int>(network.NbPatchesU()),
                                                               std::vector<int>(network.NbPatchesV())} {}

// Patches are numbered from 1 with U fastest: with three columns, patch 5 is in column 1 and row
// 1, both counted from 0.
int KIVMathApproxGridStatistics::LineOf(int k, KIVMathApproxDirection direction) const {
    return direction == kDirU ? (k - 1) % _network.NbPatchesU() : (k - 1) / _network.NbPatchesU();
}

void KIVMathApproxGridStatistics::AddPassing(int k) {
    _ratios.push_back(_network.Patch(k).CriterionMaxRatio());
    _maxRatio = std::max(_maxRatio, _ratios.back());
}

void KIVMathApproxGridStatistics::AddFailing(int k, KIVMathApproxCut decision) {
    AddPassing(k);
    const KIVMathApproxPatch& patch = _network.Patch(k);
    ++_nbFailing;
    _failingArea += patch.Range(kDirU).Length() * patch.Range(kDirV).Length();
    for (const auto direction : kiv::kBothDirections) {
        const bool votes = kiv::Includes(decision, direction);
        _votes[direction] += votes;
        // From kVersionCutSense on, a failing patch counts only in the directions it votes for;
        // before that, it counts in both.
        _tallies[direction][LineOf(k, direction)] += votes || _versionIndex < kVersionCutSense;
    }
    if (_worst == 0 || _ratios.back() == _maxRatio) _worst = k;
}

KIVMathApproxCut KIVMathApproxGridStatistics::Majority() const {
    return _votes[kDirU] > _votes[kDirV] ? kCutU : _votes[kDirU] < _votes[kDirV] ? kCutV : kCutBoth;
}

bool KIVMathApproxGridStatistics::IsFailureWidespread(double area) const {
    // In a 3 by 3 grid the limit is 6.3, so seven patches must fail. Later versions also ask for
    // the share of the area, so that many tiny patches are not enough.
    return _nbFailing > kWidespreadCountShare * _network.NbPatchesU() * _network.NbPatchesV() &&
           (_versionIndex < kVersionFailingArea || _failingArea >= kWidespreadAreaShare * area);
}

bool KIVMathApproxGridStatistics::HasOutlier() const {
    std::vector<double> sorted = _ratios;
    std::ranges::sort(sorted);
    // Half a place below the true median; the grids that callers have come to expect depend on it.
    const std::size_t k = std::max<std::size_t>(1, sorted.size() / 2);
    // Of four ratios this takes the second, of five the mean of the second and third. At least one
    // patch must have been added, or there is nothing to read.
    const double median = 2 * k < sorted.size() ? (sorted[k - 1] + sorted[k]) / 2 : sorted[k - 1];
    return _maxRatio > kOutlierFactor * std::max(kLeastMedian, median);
}

KIVMathApproxCut KIVMathApproxGridStatistics::ChooseCut(double tolerance, int maxPatches) const {
    KIVMathApproxCut cut = PreferredCut(tolerance);
    if (cut == kCutBoth && _network.NbPatchesAfter(cut) > maxPatches) cut = SingleCut(maxPatches);
    return _network.NbPatchesAfter(cut) <= maxPatches ? cut : kNoCut;
}

/// The worst patch's own decision; else the direction whose line fails more; else that of its worse sides.
KIVMathApproxCut KIVMathApproxGridStatistics::PreferredCut(double tolerance) const {
    const KIVMathApproxCut own = WorstPatch()->CutDecision();
    if (own == kCutU || own == kCutV) return own;

    const std::array<double, 2>& sides = WorstPatch()->SideErrors();
    const bool hasCutSense = _versionIndex >= kVersionCutSense;
    const auto failingShare = [&](KIVMathApproxDirection direction) {
        // A column has as many patches as there are rows, hence the count across. Three failures
        // in a column of four give 0.75, which outweighs one failure in a row of two.
        return double(_tallies[direction][LineOf(_worst, direction)]) / _network.NbPatches(kiv::Across(direction));
    };
    for (const auto along : kiv::kBothDirections) {
        const KIVMathApproxDirection across = kiv::Across(along);
        // Before kVersionCutSense the larger share is not enough: the side errors must support the
        // direction as well.
        if (failingShare(along) > failingShare(across) && (0.9 * sides[along] > sides[across] || hasCutSense))
            return kiv::CutIn(along);
    }
    for (const auto along : kiv::kBothDirections)
        if (sides[along] > tolerance && sides[along] > 10 * sides[kiv::Across(along)]) return kiv::CutIn(along);

    if (own != kNoCut || !hasCutSense) return kCutBoth;
    if (Majority() != kCutBoth) return Majority();
    return sides[kDirV] > 2 * sides[kDirU] ? kCutU : sides[kDirU] > 2 * sides[kDirV] ? kCutV : kCutBoth;
}

/// The one direction to cut when both do not fit.
KIVMathApproxCut KIVMathApproxGridStatistics::SingleCut(int maxPatches) const {
    if (_versionIndex >= kVersionCutHints) {
        // The direction returned here may not fit either; ChooseCut tests it against the budget
        // again.
        if (_network.NbPatchesAfter(kCutU) > maxPatches) return kCutV;
        if (_network.NbPatchesAfter(kCutV) > maxPatches) return kCutU;
        if (Majority() != kCutBoth) return Majority();
    }
    // Cutting the direction with more patches adds fewer: 4 by 2 becomes 5 by 2 = 10 with a cut in
    // U, but 4 by 3 = 12 with one in V.
    if (_network.NbPatchesU() != _network.NbPatchesV())
        return _network.NbPatchesU() > _network.NbPatchesV() ? kCutU : kCutV;
    return WorstPatch()->SideErrors()[kDirV] >= WorstPatch()->SideErrors()[kDirU] ? kCutU : kCutV;
}
