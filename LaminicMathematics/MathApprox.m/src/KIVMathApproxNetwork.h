#pragma once

#include "KIVMathApproxPatch.h"

using KIVMathApproxSequenceOfPatch = KIVTCollection_Sequence<KIVMathApproxPatch>;

/// The patches of the grid, numbered from 1 row by row with U running fastest, and the parameters between them.
class KIVMathApproxNetwork {
public:
    KIVMathApproxNetwork() = default;
    /// One patch over the whole domain.
    KIVMathApproxNetwork(const KIVMathInterval& u, const KIVMathInterval& v, int continuityU, int continuityV);

    int NbPatches() const { return _patches.Length(); }
    int NbPatches(KIVMathApproxDirection direction) const { return _parameters[direction].Length() - 1; }
    int NbPatchesU() const { return NbPatches(kDirU); }
    int NbPatchesV() const { return NbPatches(kDirV); }
    /// The number that there would be after a cut.
    int NbPatchesAfter(KIVMathApproxCut cut) const {
        return (NbPatchesU() + kiv::Includes(cut, kDirU)) * (NbPatchesV() + kiv::Includes(cut, kDirV));
    }

    double Parameter(KIVMathApproxDirection direction, int k) const { return _parameters[direction](k); }
    double UParameter(int k) const { return Parameter(kDirU, k); }
    double VParameter(int k) const { return Parameter(kDirV, k); }
    /// The wider of the intervals that touch parameter k.
    double WidthAround(KIVMathApproxDirection direction, int k) const;

    const KIVMathApproxPatch& Patch(int k) const { return _patches(k); }
    void ReplacePatch(int k, KIVMathApproxPatch patch);
    bool FirstPatchNotAccepted(int& index);

    /// Raises the numbers of coefficients of every patch to the largest, and at least to what the continuities need.
    void EqualiseCoefficientCounts();

    /// Splits and resets the patches that the cut crosses. A cut outside the domain raises KIVStandard_Error.
    void InsertUCut(double u);
    void InsertVCut(double v);

private:
    int Index(int i, int j) const { return (j - 1) * NbPatchesU() + i; }
    /// Returns the interval that was split.
    int InsertParameter(KIVMathApproxDirection direction, double cut);
    /// Shrinks the patch (i, j) to its cell, and inserts a new one for the cell (newI, newJ).
    void SplitPatch(int i, int j, int newI, int newJ);

    KIVMathApproxSequenceOfPatch _patches;
    std::array<KIVTColStd_SequenceOfReal, 2> _parameters;
    int _nbLeadingAccepted = 0; // patches that need not be looked at again
};
