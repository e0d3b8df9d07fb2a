/*
 * Records which triangles meet at each edge and which edges meet at each vertex, so that
 * neighbours are found by binary search. The constructor fixes the set of vertices, triangles are
 * then added one by one, and BuildBoundarySet ends that stage. Later moves and removals of edges
 * update the spokes at both ends but leave the boundary marks as they were. The spokes of a star
 * stay sorted by their other end, on which FindEdge, Attach and Detach depend.
 */
#include "KIVMeshTopology.h"

#include "KIVSortUnique.h"

#include <algorithm>

namespace {

template <class Spokes>
auto LowerBound(Spokes& spokes, int other) {
    return std::ranges::lower_bound(spokes, other, {}, &KIVMeshTopology::Spoke::other);
}

} // namespace

KIVMeshTopology::KIVMeshTopology(std::vector<int> vertices) {
    // With three corners listed per triangle, a closed mesh has half as many edges as entries: a
    // tetrahedron lists 12 and has 6. The size is read before SortUnique shortens the list.
    _edges.reserve(vertices.size() / 2);
    _runsUp.reserve(vertices.size() / 2);
    kiv::SortUnique(vertices);
    _stars.reserve(vertices.size());
    for (const int vertex : vertices) _stars.push_back({vertex});
    _onBoundary.assign(_stars.size(), false);
    if (!vertices.empty()) _lowestVertex = vertices.front();
}

// After a refusal, the sides entered so far stay recorded.
KIVMeshTopology::Fit KIVMeshTopology::AddTriangle(int triangle, std::span<const int, 3> vertices) {
    for (int k = 0; k < 3; ++k) {
        const int from = vertices[k], to = vertices[(k + 1) % 3];
        const int edge = FindOrAddEdge(from, to);
        TrianglePair& triangles = GetTriangles(edge);
        const auto vacant = std::ranges::find(triangles, kNone);
        if (vacant == triangles.end()) return Fit::kThirdTriangle;
        *vacant = triangle;
        if (from == to) continue; // the degenerate edge has no direction
        if (vacant == triangles.begin()) {
            _runsUp.resize(_edges.size());
            // Triangle (2, 5, 7) runs edge 2-5 upwards, so its neighbour has to go from 5 to 2,
            // where from < to is false and differs from the value stored here.
            _runsUp[edge] = from < to;
        } else if (_runsUp[edge] == (from < to)) {
            return Fit::kSameWay;
        }
    }
    return Fit::kAdded;
}

void KIVMeshTopology::BuildBoundarySet() {
    std::vector<char>().swap(_runsUp);
    for (std::size_t slot = 0; slot < _stars.size(); ++slot)
        _onBoundary[slot] = std::ranges::any_of(Spokes(_stars[slot]), [&](const Spoke& spoke) {
            // The degenerate edge is shared by unrelated triangles, so its pair tells nothing
            // about a border.
            return spoke.other != kNone && !_edges[spoke.edge].IsInterior();
        });
}

int KIVMeshTopology::FindEdge(int a, int b) const {
    const std::span<const Spoke> spokes = GetSpokes(a);
    const auto found = LowerBound(spokes, b);
    return found != spokes.end() && found->other == b ? found->edge : kNone;
}

void KIVMeshTopology::GetTrianglesAround(std::initializer_list<int> vertices, std::vector<int>& triangles) const {
    triangles.clear();
    for (const int vertex : vertices)
        for (const Spoke& spoke : GetSpokes(vertex))
            for (const int triangle : _edges[spoke.edge].triangles)
                if (triangle != kNone) triangles.push_back(triangle);
    kiv::SortUnique(triangles);
}

void KIVMeshTopology::MoveEdge(int edge, int a, int b) {
    // Comes first, because it finds the old spokes through the key that the next line overwrites.
    DetachEnds(edge);
    _edges[edge].key = Key::Of(a, b);
    Attach(a, {b, edge});
    Attach(b, {a, edge});
}

void KIVMeshTopology::RemoveEdge(int edge) {
    DetachEnds(edge);
    // The number stays taken, so the other edges keep theirs and NbEdges does not drop.
    _edges[edge] = {};
}

int KIVMeshTopology::SearchSlot(int vertex) const {
    // Needed when gaps in the indices defeat the guess in GetSlot: among 3, 4 and 6, vertex 6 is
    // guessed at slot 3 and found here at 2.
    const auto found = std::ranges::lower_bound(_stars, vertex, {}, &Star::vertex);
    return found != _stars.end() && found->vertex == vertex ? static_cast<int>(found - _stars.begin()) : kNone;
}

int KIVMeshTopology::FindOrAddEdge(int a, int b) {
    int edge = a == b ? _degenerateEdge : FindEdge(a, b);
    if (edge == kNone) {
        edge = NbEdges();
        _edges.push_back({Key::Of(a, b)});
    }
    if (a == b) _degenerateEdge = edge;
    // Also runs for an edge that already existed, since the degenerate edge may be new to this
    // vertex. Attach ignores a spoke that is already there.
    Attach(a, {a == b ? kNone : b, edge});
    if (a != b) Attach(b, {a, edge});
    return edge;
}

void KIVMeshTopology::Attach(int vertex, Spoke spoke) {
    Star& star = _stars[GetSlot(vertex)];
    const std::span<const Spoke> spokes = Spokes(star);
    const auto place = LowerBound(spokes, spoke.other);
    if (place != spokes.end() && place->other == spoke.other) return;
    // An offset, unlike the iterator, still holds once the spokes are copied to a list.
    const auto at = place - spokes.begin();
    if (star.count < Star::kInPlace) {
        std::copy_backward(star.spokes.begin() + at, star.spokes.begin() + star.count,
                           star.spokes.begin() + star.count + 1);
        star.spokes[at] = spoke;
    } else {
        if (star.count == Star::kInPlace) { // moves out
            int list = static_cast<int>(_overflows.size());
            if (_freeOverflows.empty()) {
                _overflows.emplace_back();
            } else {
                list = _freeOverflows.back();
                _freeOverflows.pop_back();
            }
            _overflows[list].assign(star.spokes.begin(), star.spokes.end());
            // Overwrites a spoke, so the copy to the list has to be made before.
            star.spokes[0].edge = list;
        }
        std::vector<Spoke>& list = _overflows[star.spokes[0].edge];
        list.insert(list.begin() + at, spoke);
    }
    // Comes last, since Spokes picks the storage by this count.
    ++star.count;
}

void KIVMeshTopology::Detach(int vertex, int other) {
    Star& star = _stars[GetSlot(vertex)];
    const std::span<const Spoke> spokes = Spokes(star);
    // The two must be joined: otherwise this is the place of another spoke, or the end.
    const auto at = LowerBound(spokes, other) - spokes.begin();
    if (star.count <= Star::kInPlace) {
        std::copy(star.spokes.begin() + at + 1, star.spokes.begin() + star.count, star.spokes.begin() + at);
    } else {
        // Read now, because moving back in overwrites spokes[0].
        const int listIndex = star.spokes[0].edge;
        std::vector<Spoke>& list = _overflows[listIndex];
        list.erase(list.begin() + at);
        if (star.count - 1 == Star::kInPlace) { // moves back in
            std::ranges::copy(list, star.spokes.begin());
            std::vector<Spoke>().swap(list); // frees it: on a flat face, every vertex is a hub before it goes
            _freeOverflows.push_back(listIndex);
        }
    }
    --star.count;
}

void KIVMeshTopology::DetachEnds(int edge) {
    const Key key = _edges[edge].key;
    Detach(key.first, key.second);
    Detach(key.second, key.first);
}
