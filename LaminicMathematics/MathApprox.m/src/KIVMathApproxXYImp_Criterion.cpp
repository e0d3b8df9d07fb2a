/*
 * Computes the patches under a caller's criterion, which can replace the tolerance or be checked
 * along with it. The check mode sets when the criterion is consulted, and the cut mode sets
 * whether a failure inserts single cuts or rebuilds the grid. Patches are cut or kept until all
 * are accepted, then converted. When a C2 surface is wanted, the converted surface is measured in
 * turn, and a failure there cuts the grid and starts the patches again.
 */
#include "KIVMathApproxXYImp.h"

namespace {

constexpr double kSameCut = 1e-9;

// Patches in one column share their U range and can be offered the same cut. Keeping it once
// avoids an interval of almost no width and a wrong count of the patches to come.
void Gather(std::optional<double> offer, std::vector<double>& cuts) {
    if (offer && std::ranges::none_of(cuts, [&](double cut) { return std::abs(cut - *offer) < kSameCut; }))
        cuts.push_back(*offer);
}

} // namespace

int KIVMathApproxXYImp::ComputePatchesWithCriterion() {
    const int checkMode = _criterion->GetCheckMode(), cutMode = _criterion->GetCutMode();
    if (checkMode == kCheckCriterionAlone && cutMode == kCutByStatistics) ComputeRegularCuts();

    const IsoRemedy remedy = checkMode == kCheckCriterionAlone ? IsoRemedy::None
                             : cutMode == kCutWholeGrid        ? IsoRemedy::Regrid
                                                               : IsoRemedy::Cut;
    do {
        // The search runs again on each turn, because a cut leaves new patches to compute and a
        // rebuilt grid has none accepted.
        for (int k = 0; _network.FirstPatchNotAccepted(k);) {
            ApproximateIsos(remedy, Budget());
            CutOrKeepPatch(k, checkMode, cutMode);
        }
        if (!_wantsC2Result) return ConvertToPoles(_context.GetContinuityU(), _context.GetContinuityV());
        if (const int code = ConvertToPoles(2, 2)) return code;
    } while (CutForC2Surface(cutMode));
    return 0;
}

void KIVMathApproxXYImp::CutOrKeepPatch(int k, int checkMode, int cutMode) {
    KIVMathApproxPatch patch = DiscretisedPatch(k);
    const bool regrids = cutMode == kCutWholeGrid;
    const Offers offers = regrids ? Offers() : AskCuttings(patch);
    // A double keeps the square below from overflowing an int. With a maximum of 16, a grid of
    // side 3 may grow to 4 * 4 = 16, but one of side 4 may not, as it would need 25.
    const double nextSide = _network.NbPatchesU() + 1;
    const KIVMathApproxPermission permission = regrids
                                                   ? (nextSide * nextSide <= _maxPatches ? kMayCutBoth : kMayNotCut)
                                                   : Permission(offers[kDirU].has_value(), offers[kDirV].has_value());

    // A patch that misses the tolerance under a permission is incomplete, and only one mode cuts it unseen.
    ApproximatePatch(patch, checkMode == kCheckCriterionAlone ? kMayNotCut : permission);
    const auto complete = [&] {
        if (!patch.IsAccepted() && permission != kMayNotCut) ApproximatePatch(patch, kMayNotCut);
    };
    if (checkMode != kCheckCriterionAlone && checkMode != kCheckToleranceFirst) complete();

    const KIVMathApproxCut decision = patch.CheckCriterion(_context, _criterion, kiv::FullestCut(permission));
    if (decision != kNoCut && permission != kMayNotCut &&
        (regrids ? RefineGrid(kCutBoth) : InsertCuts(decision, offers)))
        return;

    // Recorded now because Accept would make the test false before its second use. The criterion
    // then measures the finished patch with no cut allowed.
    const bool isUnseen = checkMode == kCheckToleranceFirst && !patch.IsAccepted();
    if (isUnseen) complete();
    patch.Finalise(_context, _framework);
    patch.Accept();
    if (isUnseen) patch.CheckCriterion(_context, _criterion, kNoCut);
    _network.ReplacePatch(k, std::move(patch));
}

/// Measures the surface itself, which the conversion has smoothed, and refines the grid where it fails. False when it
/// passes or nothing more can be done.
bool KIVMathApproxXYImp::CutForC2Surface(int cutMode) {
    bool isSatisfied = true;
    CutLists cuts;
    std::vector<double> coefficients;
    // The loop goes on after a failure, so that every patch stores its measure and all the cuts
    // are known before the grid changes.
    for (int k = 1; k <= _network.NbPatches(); ++k) {
        KIVMathApproxPatch patch = _network.Patch(k);
        FillPatchCoefficients(patch, coefficients);
        if (!patch.Measure(*_criterion, _surface->UDegree(), _surface->VDegree(), coefficients, nullptr)) {
            isSatisfied = false;
            const Offers offers = AskCuttings(patch, cutMode == kCutWholeGrid ? kNoCut : kCutBoth);
            for (const auto direction : kiv::kBothDirections) Gather(offers[direction], cuts[direction]);
        }
        _network.ReplacePatch(k, std::move(patch));
    }
    if (isSatisfied) return false;
    if (cutMode == kCutWholeGrid) return Fits(kCutBoth, Budget()) && RefineGrid(kCutBoth);

    // The cuts are made all together or not at all. One U cut and two V cuts on a 2 by 2 grid give
    // 3 * 4 = 12 patches. An unchanged count means that no cutting made an offer.
    const auto nbAfter =
        (_network.NbPatchesU() + std::ssize(cuts[kDirU])) * (_network.NbPatchesV() + std::ssize(cuts[kDirV]));
    if (nbAfter == _network.NbPatches() || nbAfter > _maxPatches) return false;
    for (const auto direction : kiv::kBothDirections)
        for (const double cut : cuts[direction]) InsertCut(direction, cut);
    return true;
}
