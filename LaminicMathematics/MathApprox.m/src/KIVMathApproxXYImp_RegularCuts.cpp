#include "KIVMathApproxXYImp.h"

#include "KIVMathApproxGridStatistics.h"
#include "KIVZMDOutput.h"

namespace {

// The share of the patches whose votes refine a direction even against the majority.
constexpr double kOldVoteShare = 0.7;
constexpr double kVoteShare = 0.901;

// The estimate from the isos.
constexpr double kFailingShare = 0.51;
constexpr double kDecisiveLead = 0.1;
constexpr double kDominance = 9.01;
constexpr int kMaxCoarseSide = 3;

void TraceLimitReached(KIVMathApproxDirection direction) {
    KIVZMDOutput::GetOut() << (direction == kDirU ? " Nombre max de decoupe reguliere en U atteint!\n"
                                                  : " Nombre max de decoupe reguliere en V atteint!\n");
}

/// The direction whose isos err far more than the others, or both.
KIVMathApproxCut Dominant(const std::array<double, 2>& errors) {
    for (const auto along : kiv::kBothDirections)
        if (errors[along] > kDominance * errors[kiv::Across(along)]) return kiv::CutIn(along);
    return kCutBoth;
}

/// The vote of the patches, each known by the larger error of its sides along U and along V.
KIVMathApproxCut VoteOnRefinement(const std::vector<std::array<double, 2>>& patches, double threshold,
                                  bool heedsMaxima) {
    int nbFailing = 0, lead = 0; // the votes for U less those for V
    std::array<double, 2> maxima = {};
    for (const std::array<double, 2>& errors : patches) {
        maxima = {std::max(maxima[kDirU], errors[kDirU]), std::max(maxima[kDirV], errors[kDirV])};
        const bool failsU = errors[kDirU] > threshold, failsV = errors[kDirV] > threshold;
        if (!failsU && !failsV) continue;
        ++nbFailing;
        const KIVMathApproxCut dominant = Dominant(errors);
        lead += dominant == kCutU ? 1 : dominant == kCutV ? -1 : failsU - failsV;
    }
    const auto count = static_cast<double>(patches.size());
    if (nbFailing / count <= kFailingShare) return kNoCut;
    if (std::abs(lead) / count >= kDecisiveLead) return lead > 0 ? kCutU : kCutV;
    return heedsMaxima ? Dominant(maxima) : kCutBoth;
}

} // namespace

/// Approximates the whole grid, then refines it regularly or cuts its worst patch, until neither is needed or possible.
void KIVMathApproxXYImp::ComputeRegularCuts() {
    const short version = _context.GetVersionIndex();
    const double threshold = _tolerances(1) * _isoToleranceFactor;
    const double area = _domain[kDirU].Length() * _domain[kDirV].Length();

    // Starting from one patch, the isos alone may spend a quarter of the budget.
    Limits isoLimits = Budget();
    int maxRegular = _maxPatches;
    const bool startsFromOne = _network.NbPatches() == 1;
    if (startsFromOne) {
        const double side = std::sqrt(_maxPatches) / 2;
        if (side >= 1) isoLimits = {static_cast<int>(side * side), static_cast<int>(side)};
        if (version >= kVersionMedianTest) maxRegular = static_cast<int>(3 * side);
    }

    for (bool isRegular = true, isFirst = true;; isFirst = false, isoLimits.total = _maxPatches) {
        if (version >= kVersionEstimatedGrid && isRegular)
            InitRegularGrid(isoLimits, threshold);
        else if (isFirst && startsFromOne)
            ApproximateIsos(IsoRemedy::Regrid, isoLimits, threshold);
        ApproximateUncut();

        const KIVMathApproxGridStatistics statistics = GatherStatistics();
        if (isRegular && statistics.IsFailureWidespread(area) && RefineRegularly(statistics, maxRegular)) continue;
        if (version >= kVersionEstimatedGrid) isRegular = false;
        if (!CutWorstPatch(statistics)) return;
    }
}

void KIVMathApproxXYImp::ApproximateUncut() {
    ApproximateIsos(IsoRemedy::None, Budget());
    const KIVMathApproxCut hint = _context.GetVersionIndex() >= kVersionCutSense ? kCutUndecided : kCutBoth;
    for (int k = 0; _network.FirstPatchNotAccepted(k);) {
        KIVMathApproxPatch patch = DiscretisedPatch(k);
        ApproximatePatch(patch, kMayNotCut);
        patch.Finalise(_context, _framework);
        patch.Accept();
        patch.CheckCriterion(_context, _criterion, hint);
        _network.ReplacePatch(k, std::move(patch));
    }
}

KIVMathApproxGridStatistics KIVMathApproxXYImp::GatherStatistics() {
    const bool judgesByRatio = _context.GetVersionIndex() >= kVersionCutSense;
    KIVMathApproxGridStatistics statistics(_network, _context.GetVersionIndex());
    for (int k = 1; k <= _network.NbPatches(); ++k) {
        KIVMathApproxPatch patch = _network.Patch(k);
        const KIVMathApproxCut decision =
            judgesByRatio ? patch.CutDecision() : patch.CheckCriterion(_context, _criterion, kCutUndecided);
        const double ratio = patch.CriterionMaxRatio();
        if (judgesByRatio && ratio != 1 ? ratio > 1 : decision != kNoCut)
            statistics.AddFailing(k, decision);
        else
            statistics.AddPassing(k);
    }
    return statistics;
}

/// False, with the grid untouched, when the worst patch is to be cut instead.
bool KIVMathApproxXYImp::RefineRegularly(const KIVMathApproxGridStatistics& statistics, int maxPerDirection) {
    const short version = _context.GetVersionIndex();
    if (version >= kVersionMedianTest && _network.NbPatchesU() + _network.NbPatchesV() >= maxPerDirection &&
        statistics.HasOutlier()) {
        KIVZMDOutput::GetOut() << " Rapport Max / median trop important => on passe en dichotomie !\n";
        return false;
    }
    const auto refine = [&](KIVMathApproxDirection direction, bool isWanted) {
        if (_network.NbPatches(direction) < maxPerDirection) return isWanted && RefineGrid(kiv::CutIn(direction));
        TraceLimitReached(direction);
        return false;
    };

    const KIVMathApproxCut majority = statistics.Majority();
    if (!Fits(kCutBoth, Budget()))
        return version >= kVersionEstimatedGrid && majority != kCutBoth && Fits(majority, Budget()) &&
               refine(majority == kCutU ? kDirU : kDirV, true);

    const double enoughVotes = (version >= kVersionEstimatedGrid ? kVoteShare : kOldVoteShare) * _network.NbPatches();
    bool isRefined = false;
    for (const auto direction : kiv::kBothDirections)
        isRefined |= refine(direction, kiv::Includes(majority, direction) || statistics.Votes(direction) > enoughVotes);
    if (statistics.Votes(kDirU) == 0 && statistics.Votes(kDirV) == 0)
        KIVZMDOutput::GetOut() << "Approx Pas de decoupes conseillees !!\n";
    return isRefined;
}

/// False when no patch fails, the cut does not fit or a cutting refuses its share.
bool KIVMathApproxXYImp::CutWorstPatch(const KIVMathApproxGridStatistics& statistics) {
    if (!statistics.WorstPatch()) return false;
    const KIVMathApproxCut cut = statistics.ChooseCut(_tolerances(1), _maxPatches);
    const Offers offers = AskCuttings(*statistics.WorstPatch(), cut);
    for (const auto direction : kiv::kBothDirections)
        if (kiv::Includes(cut, direction) && !offers[direction]) return false;
    return InsertCuts(cut, offers);
}

/// Refines a fresh grid for as long as its isos, which cost far less than its patches, say that it is too coarse.
void KIVMathApproxXYImp::InitRegularGrid(Limits limits, double threshold) {
    const int coarseSide = std::min(kMaxCoarseSide, limits.perDirection / 2);
    for (KIVMathApproxCut directions = EstimateRefinement(threshold); directions != kNoCut;) {
        const bool wasCoarse = _network.NbPatchesU() <= coarseSide && _network.NbPatchesV() <= coarseSide;
        if (!RefineAsEstimated(directions, limits)) break;
        const auto realigned = wasCoarse ? std::nullopt : RealignEstimationContext(threshold);
        directions = realigned ? *realigned : EstimateRefinement(threshold);
    }
    RealignEstimationContext(threshold);
}

bool KIVMathApproxXYImp::RefineAsEstimated(KIVMathApproxCut directions, Limits limits) {
    if (directions == kCutBoth && !Fits(kCutBoth, limits)) {
        if (_network.NbPatchesU() == _network.NbPatchesV()) return false;
        directions = _network.NbPatchesU() < _network.NbPatchesV() ? kCutU : kCutV;
    }
    if (!Fits(directions, limits)) return false;
    bool isRefined = false;
    for (const auto direction : kiv::kBothDirections)
        if (kiv::Includes(directions, direction)) isRefined |= RefineGrid(kiv::CutIn(direction));
    return isRefined;
}

/// Patches cannot be built on isos sampled at other Gauss points. If the estimates had their own, starts the grid
/// afresh and returns its estimate with the main context.
std::optional<KIVMathApproxCut> KIVMathApproxXYImp::RealignEstimationContext(double threshold) {
    if (_estimationContext.GetNbGaussPointsU() == _context.GetNbGaussPointsU() &&
        _estimationContext.GetNbGaussPointsV() == _context.GetNbGaussPointsV())
        return std::nullopt;
    InitGrid(_network.NbPatchesU(), kCutU);
    InitGrid(_network.NbPatchesV(), kCutV);
    _estimationContext = _context;
    return EstimateRefinement(threshold);
}

KIVMathApproxCut KIVMathApproxXYImp::EstimateRefinement(double threshold) {
    for (auto current = _framework.NextIso({}); current; current = _framework.NextIso(current->place.Next())) {
        ApproximateIso(_estimationContext, *current, false);
        _framework.StoreIso(*current);
    }

    // An iso on which the function failed counts as exact here, and stops the run later.
    const auto errorOf = [](const KIVMathApproxIso& iso) { return iso.IsComputed() ? iso.MaxErrors()[0] : 0; };
    std::vector<std::array<double, 2>> errors(_network.NbPatches());
    for (int k = 1; k <= _network.NbPatches(); ++k) {
        const auto boundary = _framework.PatchBoundary(_network.Patch(k).Range(kDirU), _network.Patch(k).Range(kDirV));
        for (const auto along : kiv::kBothDirections)
            errors[k - 1][along] = std::max(errorOf(boundary.Iso(along, 0)), errorOf(boundary.Iso(along, 1)));
    }
    return VoteOnRefinement(errors, threshold, _estimationContext.GetVersionIndex() >= kVersionCutSense);
}
