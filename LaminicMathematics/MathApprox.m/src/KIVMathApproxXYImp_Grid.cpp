/*
 * Builds and cuts the grid, and runs the loop that approximates it by tolerance alone. Isos come
 * before patches, because a patch is discretised and approximated from the framework that holds
 * them. A miss leads to a cut if the budget and the cutting allow it, and otherwise the best
 * approximation without a cut is accepted. Any cut sets the pending flag, so the isos are brought
 * up to date before the next patch is computed.
 */
#include "KIVMathApproxXYImp.h"

#include "KIVLaminicMathStaticMethods.h"

KIVMathApproxCutting& KIVMathApproxXYImp::Cutting(KIVMathApproxDirection direction) {
    return _cuttings[direction] ? *_cuttings[direction] : _defaultCutting;
}

// Tests the length of each direction to be cut, then the total. With a budget of 16, a 4 by 3 grid
// cannot be cut in both directions, as it would have 5 * 4 = 20 patches.
bool KIVMathApproxXYImp::Fits(KIVMathApproxCut cut, Limits limits) const {
    for (const auto direction : kiv::kBothDirections)
        if (kiv::Includes(cut, direction) && _network.NbPatches(direction) >= limits.perDirection) return false;
    return _network.NbPatchesAfter(cut) <= limits.total;
}

/// The cuts that make n intervals in the given directions. The other direction, and one whose cutting refuses, keeps
/// the cuts it has.
KIVMathApproxXYImp::CutLists KIVMathApproxXYImp::RegularCuts(int n, KIVMathApproxCut directions) {
    CutLists cuts;
    for (const auto direction : kiv::kBothDirections) {
        // Only interior lines are read, so 4 intervals give the three parameters numbered 2 to 4.
        for (int k = 2; k <= _network.NbPatches(direction); ++k)
            cuts[direction].push_back(_network.Parameter(direction, k));
        if (kiv::Includes(directions, direction))
            cuts[direction] = kiv::AskCuts(Cutting(direction), _domain[direction], n).value_or(cuts[direction]);
    }
    return cuts;
}

/// Discards every patch and iso.
void KIVMathApproxXYImp::BuildGrid(const CutLists& cuts) {
    const int continuityU = _context.GetContinuityU(), continuityV = _context.GetContinuityV();
    _network = KIVMathApproxNetwork(_domain[kDirU], _domain[kDirV], continuityU, continuityV);
    _framework = KIVMathApproxFramework(_domain[kDirU], _domain[kDirV], continuityU, continuityV);
    _hasPendingIsos = true;
    // The new grid has no cuts yet, so those that are to survive must be in the lists too.
    for (const auto direction : kiv::kBothDirections)
        for (const double cut : cuts[direction]) InsertCut(direction, cut);
}

void KIVMathApproxXYImp::InitGrid(int n, KIVMathApproxCut directions) {
    BuildGrid(RegularCuts(n, directions));
}

/// Rebuilds the grid with one interval more in one direction; for both, as a square with one column more. False, with
/// the grid untouched, when that would be no progress or exceed the budget.
bool KIVMathApproxXYImp::RefineGrid(KIVMathApproxCut directions) {
    const std::pair<std::ptrdiff_t, std::ptrdiff_t> before(_network.NbPatchesU(), _network.NbPatchesV());
    // For both directions the count comes from U, so a 3 by 2 grid is rebuilt as 4 by 4.
    const CutLists cuts = RegularCuts(_network.NbPatches(directions == kCutV ? kDirV : kDirU) + 1, directions);
    const std::pair after(std::ssize(cuts[kDirU]) + 1, std::ssize(cuts[kDirV]) + 1);
    // Pairs compare U first, then V. If the U cutting refuses on a 2 by 3 grid, the result is
    // again 2 by 3, which is no progress, and the refusal keeps the loops from rebuilding the same
    // grid forever.
    if (after <= before || after.first * after.second > _maxPatches) return false;
    BuildGrid(cuts);
    return true;
}

// The network and the framework must receive the same cut, or the patches would no longer match
// the isos on their borders.
void KIVMathApproxXYImp::InsertCut(KIVMathApproxDirection direction, double cut) {
    if (direction == kDirU) {
        _network.InsertUCut(cut);
        _framework.InsertUCut(cut);
    } else {
        _network.InsertVCut(cut);
        _framework.InsertVCut(cut);
    }
    _hasPendingIsos = true;
}

KIVMathApproxXYImp::Offers KIVMathApproxXYImp::AskCuttings(const KIVMathApproxPatch& patch,
                                                           KIVMathApproxCut directions) {
    Offers offers;
    for (const auto direction : kiv::kBothDirections)
        if (kiv::Includes(directions, direction))
            offers[direction] = kiv::AskCut(Cutting(direction), patch.Range(direction));
    return offers;
}

/// Makes the cuts of a decision that are on offer. False when there is none.
bool KIVMathApproxXYImp::InsertCuts(KIVMathApproxCut decision, const Offers& offers) {
    const int before = _network.NbPatches();
    for (const auto direction : kiv::kBothDirections)
        if (kiv::Includes(decision, direction) && offers[direction]) InsertCut(direction, *offers[direction]);
    return _network.NbPatches() > before;
}

KIVMathApproxPermission KIVMathApproxXYImp::Permission(bool isUOffered, bool isVOffered) const {
    const KIVMathApproxPermission onlyU = isUOffered ? kMayCutU : kMayNotCut;
    const KIVMathApproxPermission onlyV = isVOffered && Fits(kCutV, Budget()) ? kMayCutV : kMayNotCut;
    if (Fits(kCutBoth, Budget())) return !isUOffered ? onlyV : isVOffered ? kMayCutBoth : kMayCutU;
    if (!Fits(kCutU, Budget())) return onlyV;
    if (!Fits(kCutV, Budget())) return onlyU;
    // Here either cut fits but not both. A V cut adds as many patches as there are U intervals, so
    // it is the cheaper one when V has more. On a 2 by 5 grid with a budget of 16, it gives 12
    // patches where a U cut gives 15, and both would give 18.
    if (isVOffered && _network.NbPatchesV() > _network.NbPatchesU()) return kMayCutEitherRatherV;
    return isUOffered ? kMayCutEitherRatherU : kMayNotCut;
}

void KIVMathApproxXYImp::ApproximateIso(const KIVMathApproxContext& context, IsoWithEnds& current, bool force) {
    const double width = _network.WidthAround(kiv::Across(current.place.along), current.place.position);
    current.iso.MakeApprox(context, width, _evaluator, current.nodeA, current.nodeB, force);
}

bool KIVMathApproxXYImp::CutIso(const KIVMathApproxIso& iso, IsoRemedy remedy) {
    if (remedy == IsoRemedy::Regrid) return RefineGrid(kiv::CutIn(iso.Along()));
    const auto cut = kiv::AskCut(Cutting(iso.Along()), iso.Range());
    if (cut) InsertCut(iso.Along(), *cut);
    return cut.has_value();
}

/// Leaves every iso approximated: within tolerance where the remedy and the limits allow, else as well as it can be.
void KIVMathApproxXYImp::ApproximateIsos(IsoRemedy remedy, Limits limits, double threshold) {
    if (!_hasPendingIsos) return;
    KIVMathApproxFramework::Place from;
    while (auto current = _framework.NextIso(from)) {
        KIVMathApproxIso& iso = current->iso;
        ApproximateIso(_context, *current, false);
        if (!iso.IsApproximated()) {
            // The limits are tested before CutIso, so a cutting is asked only when there is room
            // for its cut.
            if (remedy != IsoRemedy::None && iso.IsComputed() && iso.MaxErrors()[0] >= threshold &&
                Fits(kiv::CutIn(iso.Along()), limits) && CutIso(iso, remedy)) {
                // The cut changes the grid, so the saved place no longer holds and the walk starts
                // again from the first iso.
                from = {};
                continue;
            }
            // No remedy was applied, so the approximation is forced and its result accepted
            // whatever its error. An iso that still has no result ends the run with an exception.
            ApproximateIso(_context, *current, true);
            if (!iso.IsComputed()) KIVLaminicMathStaticMethods::ThrowInternalError();
            iso.Accept();
        }
        // The loop works on the iso handed out by NextIso, and the framework receives the outcome
        // only here.
        _framework.StoreIso(*current);
        from = current->place.Next();
    }
    _hasPendingIsos = false;
}

// Works on a patch taken out of the network, so the caller must put it back with ReplacePatch for
// the result to count. The isos must be up to date beforehand.
KIVMathApproxPatch KIVMathApproxXYImp::DiscretisedPatch(int k) {
    KIVMathApproxPatch patch = _network.Patch(k);
    patch.Discretise(_context, _framework, &_evaluator);
    if (!patch.IsDiscretised()) KIVLaminicMathStaticMethods::ThrowInternalError();
    return patch;
}

void KIVMathApproxXYImp::ApproximatePatch(KIVMathApproxPatch& patch, KIVMathApproxPermission permission) {
    patch.Approximate(_context, _framework, permission, _criterion);
    if (!patch.IsComputed()) KIVLaminicMathStaticMethods::ThrowInternalError();
}

int KIVMathApproxXYImp::ComputePatches() {
    for (int k = 0; _network.FirstPatchNotAccepted(k);) {
        ApproximateIsos(IsoRemedy::Cut, Budget());
        KIVMathApproxPatch patch = DiscretisedPatch(k);
        // The permission assumes that both cuttings are willing. They are asked only after the
        // patch has missed its tolerance, and their refusal is handled below.
        const KIVMathApproxPermission permission = Permission(true, true);
        ApproximatePatch(patch, permission);
        if (!patch.IsAccepted() && permission != kMayNotCut) {
            if (InsertCuts(patch.CutDecision(), AskCuttings(patch))) continue;
            // No cut could be made, so the patch is computed again without permission to cut,
            // which completes it. It is then accepted even if it misses the tolerance, and this
            // lets the loop end.
            ApproximatePatch(patch, kMayNotCut);
        }
        patch.Finalise(_context, _framework);
        patch.Accept();
        _network.ReplacePatch(k, std::move(patch));
    }
    return ConvertToPoles(_context.GetContinuityU(), _context.GetContinuityV());
}
