#pragma once

#include "KIVMathApproxIso.h"

#include <optional>

/// The isos that run over one interval of the grid, by increasing constant.
using KIVMathApproxStrip = KIVTCollection_Sequence<KIVMathApproxIso>;
using KIVMathApproxSequenceOfStrip = KIVTCollection_Sequence<KIVMathApproxStrip>;
using KIVMathApproxSequenceOfNode = KIVTCollection_Sequence<KIVMathApproxNode>;

/// The lines of the grid: its nodes and the isos between them.
///
/// Isos and patches are matched by comparing their bounds exactly, so every cut must reach the framework and the
/// network as the same number. Bounds that match nothing raise KIVStandard_Error.
class KIVMathApproxFramework {
public:
    /// Where an iso is kept. Those along U come first, strip after strip; a default place is the very first.
    struct Place {
        KIVMathApproxDirection along = kDirU;
        int strip = 1;    // the interval that it runs over
        int position = 1; // the grid line that it lies on

        Place Next() const { return {along, strip, position + 1}; }
    };

    /// Copies of an iso and of the nodes at the start and at the end of its range.
    struct IsoWithEnds {
        Place place;
        KIVMathApproxIso iso;
        KIVMathApproxNode nodeA;
        KIVMathApproxNode nodeB;
    };

    /// What surrounds a patch. End 0 is the low one. It is valid until the framework changes.
    struct Boundary {
        const KIVMathApproxIso& Iso(KIVMathApproxDirection along, int end) const { return *isos[along][end]; }
        const KIVMathApproxNode& Corner(int endU, int endV) const { return *corners[endU][endV]; }

        const KIVMathApproxIso* isos[2][2];
        const KIVMathApproxNode* corners[2][2];
    };

    KIVMathApproxFramework() = default;
    /// The border of a domain, with the given continuity orders at its corners.
    KIVMathApproxFramework(const KIVMathInterval& u, const KIVMathInterval& v, int orderU, int orderV);

    Boundary PatchBoundary(const KIVMathInterval& u, const KIVMathInterval& v) const;
    const KIVMathApproxIso& FindIsoConstantU(double u, const KIVMathInterval& v) const { return FindIso(kDirV, v, u); }
    const KIVMathApproxIso& FindIsoConstantV(const KIVMathInterval& u, double v) const { return FindIso(kDirU, u, v); }

    /// The first iso, at or after the given place, that is not approximated.
    std::optional<IsoWithEnds> NextIso(Place from) const;
    void StoreIso(const IsoWithEnds& handedOut);

    /// Splits and resets the isos that the cut crosses, and adds its own isos and nodes.
    void InsertUCut(double u);
    void InsertVCut(double v);

private:
    int NbStrips(KIVMathApproxDirection along) const { return _strips[along].Length(); }
    /// The last strip that starts at or before the given parameter.
    int StripAt(KIVMathApproxDirection along, double parameter) const;
    int StripOver(KIVMathApproxDirection along, const KIVMathInterval& range) const;
    const KIVMathApproxIso& FindIso(KIVMathApproxDirection along, const KIVMathInterval& range, double constant) const;
    int NodeIndex(int i, int j) const { return (j - 1) * (NbStrips(kDirU) + 1) + i; }
    int EndIndex(const Place& place, int end) const;
    /// Returns the strip that was split.
    int CutIsos(KIVMathApproxDirection direction, double cut);

    KIVMathApproxSequenceOfNode _nodes; // row by row, U running fastest
    std::array<KIVMathApproxSequenceOfStrip, 2> _strips;
};
