/*
 * Keeps the nodes of a grid and the isos between them in step while cuts are inserted. The strips
 * of one direction are its intervals, and a position within a strip is the number of a grid line
 * across, so a search in one direction also gives positions in the other. NextIso hands out
 * copies, and StoreIso writes them back by place; a cut shifts places, so the copies must be
 * stored before it. Each insertion first splits the isos, then adds the nodes.
 */
#include "KIVMathApproxFramework.h"

namespace {

KIVMathApproxStrip BorderStrip(KIVMathApproxDirection along, const KIVMathInterval& range,
                               const KIVMathInterval& across) {
    using Iso = KIVMathApproxIso;
    KIVMathApproxStrip strip;
    // The position on the border selects the boundary tolerance when the iso is approximated.
    strip.Append(Iso(along, across.low, range, along == kDirU ? Iso::kLowV : Iso::kLowU));
    strip.Append(Iso(along, across.high, range, along == kDirU ? Iso::kHighV : Iso::kHighU));
    return strip;
}

} // namespace

KIVMathApproxFramework::KIVMathApproxFramework(const KIVMathInterval& u, const KIVMathInterval& v, int orderU,
                                               int orderV) {
    // V is the outer loop because NodeIndex counts row by row with U fastest.
    for (const double y : {v.low, v.high})
        for (const double x : {u.low, u.high}) _nodes.Append(KIVMathApproxNode({x, y}, orderU, orderV));
    _strips[kDirU].Append(BorderStrip(kDirU, u, v));
    _strips[kDirV].Append(BorderStrip(kDirV, v, u));
}

int KIVMathApproxFramework::StripAt(KIVMathApproxDirection along, double parameter) const {
    int low = 1, high = NbStrips(along);
    while (low < high) {
        // Rounded up, since low = middle would otherwise loop forever at low = 1, high = 2. A
        // parameter before the first strip gives 1, and one past the end gives the last strip.
        const int middle = (low + high + 1) / 2;
        if (_strips[along](middle)(1).FirstBound() <= parameter)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

int KIVMathApproxFramework::StripOver(KIVMathApproxDirection along, const KIVMathInterval& range) const {
    const int strip = StripAt(along, range.low);
    const KIVMathApproxIso& iso = _strips[along](strip)(1);
    if (iso.FirstBound() != range.low || iso.LastBound() != range.high) KIVStandard_Error::Raise();
    return strip;
}

const KIVMathApproxIso& KIVMathApproxFramework::FindIso(KIVMathApproxDirection along, const KIVMathInterval& range,
                                                        double constant) const {
    const KIVMathApproxStrip& strip = _strips[along](StripOver(along, range));
    const int position = StripAt(kiv::Across(along), constant);
    // The last grid line starts no strip. With lines at 0, 1 and 2, the constant 2 finds strip 2,
    // whose line is at 1, so the last position, 3, is taken.
    return strip(strip(position).Constant() == constant ? position : strip.Length());
}

KIVMathApproxFramework::Boundary KIVMathApproxFramework::PatchBoundary(const KIVMathInterval& u,
                                                                       const KIVMathInterval& v) const {
    const int i = StripOver(kDirU, u), j = StripOver(kDirV, v);
    Boundary boundary;
    for (const int end : {0, 1}) {
        // Patch (i, j) lies between lines j and j + 1 of the isos along U, and between lines i and
        // i + 1 of those along V.
        boundary.isos[kDirU][end] = &_strips[kDirU](i)(j + end);
        boundary.isos[kDirV][end] = &_strips[kDirV](j)(i + end);
        for (const int endV : {0, 1}) boundary.corners[end][endV] = &_nodes(NodeIndex(i + end, j + endV));
    }
    return boundary;
}

// An iso along U in strip 2 at position 3 ends at nodes (2, 3) and (3, 3); one along V ends at (3,
// 2) and (3, 3).
int KIVMathApproxFramework::EndIndex(const Place& place, int end) const {
    return place.along == kDirU ? NodeIndex(place.strip + end, place.position)
                                : NodeIndex(place.position, place.strip + end);
}

std::optional<KIVMathApproxFramework::IsoWithEnds> KIVMathApproxFramework::NextIso(Place from) const {
    for (; from.strip <= NbStrips(from.along); ++from.strip, from.position = 1) {
        const KIVMathApproxStrip& strip = _strips[from.along](from.strip);
        for (; from.position <= strip.Length(); ++from.position)
            if (!strip(from.position).IsApproximated())
                return IsoWithEnds{from, strip(from.position), _nodes(EndIndex(from, 0)), _nodes(EndIndex(from, 1))};
    }
    // The search goes on with the isos along V, and ends there, so it calls itself at most once.
    return from.along == kDirU ? NextIso({kDirV, 1, 1}) : std::nullopt;
}

// Neighbouring isos share nodes, so an iso must be stored before the next one is fetched;
// otherwise the older copy of a shared node would overwrite the newer one.
void KIVMathApproxFramework::StoreIso(const IsoWithEnds& handedOut) {
    const Place& place = handedOut.place;
    _strips[place.along](place.strip)(place.position) = handedOut.iso;
    _nodes(EndIndex(place, 0)) = handedOut.nodeA;
    _nodes(EndIndex(place, 1)) = handedOut.nodeB;
}

int KIVMathApproxFramework::CutIsos(KIVMathApproxDirection direction, double cut) {
    const int index = StripAt(direction, cut);
    KIVMathApproxStrip& strip = _strips[direction](index);
    const KIVMathInterval range = strip(1).Range();
    // StripAt settles for the first or last strip when the cut lies outside the domain, so this
    // has to be checked.
    if (!range.IsContaining(cut)) KIVStandard_Error::Raise();

    // Beyond the cut even the isos on the border count as interior ones.
    KIVMathApproxStrip beyond;
    for (int position = 1; position <= strip.Length(); ++position) {
        KIVMathApproxIso& iso = strip(position);
        iso.SetRange(range.low, cut);
        // A result over the whole range does not describe the shorter one, so NextIso must offer
        // the iso again.
        iso.Reset();
        beyond.Append(KIVMathApproxIso(direction, iso.Constant(), {cut, range.high}, KIVMathApproxIso::kInterior));
    }
    _strips[direction].InsertAfter(index, std::move(beyond));

    const KIVMathApproxDirection across = kiv::Across(direction);
    for (int k = 1; k <= NbStrips(across); ++k) {
        KIVMathApproxStrip& crossing = _strips[across](k);
        // The cut becomes grid line index + 1, so each crossing strip takes its new iso at that
        // position and the later lines move up by one.
        crossing.InsertAfter(index, KIVMathApproxIso(across, cut, crossing(1).Range(), KIVMathApproxIso::kInterior));
    }
    return index;
}

void KIVMathApproxFramework::InsertUCut(double u) {
    const int i = CutIsos(kDirU, u);
    // CutIsos has already counted the new strip, so NodeIndex uses the longer rows. Going upwards,
    // each row below has its extra node by then: in a grid of one patch the insertions come after
    // nodes 1 and 4.
    for (int j = 1; j <= NbStrips(kDirV) + 1; ++j) {
        const KIVMathApproxNode& left = _nodes(NodeIndex(i, j));
        _nodes.InsertAfter(NodeIndex(i, j), KIVMathApproxNode({u, left.Coord().y}, left.OrderU(), left.OrderV()));
    }
}

void KIVMathApproxFramework::InsertVCut(double v) {
    const int j = CutIsos(kDirV, v);
    for (int i = 1; i <= NbStrips(kDirU) + 1; ++i) {
        const KIVMathApproxNode& below = _nodes(NodeIndex(i, j));
        // The first node goes right after the end of row j and the others follow it, which builds
        // the new row j + 1 from left to right.
        _nodes.InsertAfter(NodeIndex(i, j + 1) - 1,
                           KIVMathApproxNode({below.Coord().x, v}, below.OrderU(), below.OrderV()));
    }
}
