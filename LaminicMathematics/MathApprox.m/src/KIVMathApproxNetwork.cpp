/*
 * Keeps the sequence of patches and the two ascending lists of parameters in step. A cut first
 * adds its parameter, then splits one patch in each row or column that it crosses, so the patch
 * count always follows from the lists. The count of leading accepted patches lets the search for
 * work resume where it stopped, and falls back whenever a patch before that point may have
 * changed.
 */
#include "KIVMathApproxNetwork.h"

KIVMathApproxNetwork::KIVMathApproxNetwork(const KIVMathInterval& u, const KIVMathInterval& v, int continuityU,
                                           int continuityV) {
    _patches.Append(KIVMathApproxPatch(u, v, continuityU, continuityV));
    for (const double bound : {u.low, u.high}) _parameters[kDirU].Append(bound);
    for (const double bound : {v.low, v.high}) _parameters[kDirV].Append(bound);
}

double KIVMathApproxNetwork::WidthAround(KIVMathApproxDirection direction, int k) const {
    const KIVTColStd_SequenceOfReal& lines = _parameters[direction];
    return std::max(lines(k) - lines(std::max(k - 1, 1)), lines(std::min(k + 1, lines.Length())) - lines(k));
}

void KIVMathApproxNetwork::ReplacePatch(int k, KIVMathApproxPatch patch) {
    _patches(k) = std::move(patch);
    _nbLeadingAccepted = std::min(_nbLeadingAccepted, k - 1);
}

bool KIVMathApproxNetwork::FirstPatchNotAccepted(int& index) {
    while (_nbLeadingAccepted < NbPatches() && _patches(_nbLeadingAccepted + 1).IsAccepted()) ++_nbLeadingAccepted;
    index = _nbLeadingAccepted + 1;
    return index <= NbPatches();
}

void KIVMathApproxNetwork::EqualiseCoefficientCounts() {
    int nbU = 0, nbV = 0;
    for (int k = 1; k <= NbPatches(); ++k) {
        nbU = std::max({nbU, _patches(k).NbCoefficientsU(), 2 * _patches(k).ContinuityU() + 2});
        nbV = std::max({nbV, _patches(k).NbCoefficientsV(), 2 * _patches(k).ContinuityV() + 2});
    }
    for (int k = 1; k <= NbPatches(); ++k) _patches(k).RaiseCoefficientCounts(nbU, nbV);
}

int KIVMathApproxNetwork::InsertParameter(KIVMathApproxDirection direction, double cut) {
    KIVTColStd_SequenceOfReal& lines = _parameters[direction];
    int before = 0;
    while (lines(before + 1) < cut) ++before;
    // The cut is at or below the low bound.
    if (before == 0) KIVStandard_Error::Raise();
    lines.InsertAfter(before, cut);
    _nbLeadingAccepted = 0;
    return before;
}

// The parameter must already be inserted, since Index uses the new row length. Cutting U in the
// first column of a 2 x 2 grid splits patch 1, inserts 2, then splits 4 and inserts 5.
void KIVMathApproxNetwork::SplitPatch(int i, int j, int newI, int newJ) {
    KIVMathApproxPatch& patch = _patches(Index(i, j));
    patch.SetDomain({UParameter(i), UParameter(i + 1)}, {VParameter(j), VParameter(j + 1)});
    patch.Reset();
    KIVMathApproxPatch added = patch;
    added.SetDomain({UParameter(newI), UParameter(newI + 1)}, {VParameter(newJ), VParameter(newJ + 1)});
    _patches.InsertAfter(Index(newI, newJ) - 1, std::move(added));
}

void KIVMathApproxNetwork::InsertUCut(double u) {
    const int i = InsertParameter(kDirU, u);
    for (int j = 1; j <= NbPatchesV(); ++j) SplitPatch(i, j, i + 1, j);
}

void KIVMathApproxNetwork::InsertVCut(double v) {
    const int j = InsertParameter(kDirV, v);
    for (int i = 1; i <= NbPatchesU(); ++i) SplitPatch(i, j, i, j + 1);
}
