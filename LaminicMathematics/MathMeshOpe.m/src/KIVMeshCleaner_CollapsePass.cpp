#include "KIVMathReport.h"
#include "KIVMeshCleaner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kRefused = -std::numeric_limits<double>::infinity(); // the cost of a move that may not be made
constexpr std::size_t kMinHubDegree = 24;

} // namespace

/// The highest cost goes first, then the larger key.
///
/// On a flat face all costs are 0, so one vertex after the other joins a hub of hundreds of edges, and each collapse
/// has all the edges around that hub judged again. As no cost by distance is above 0, they are queued at 0 with their
/// choice put off. Most are judged again before they come to the head, and so are never costed; the result is the same.
struct KIVMeshCleaner::CollapseCandidate {
    enum Direction : char { kRemoveFirst, kRemoveSecond, kNotChosen };

    double cost;
    Key key;
    int edge;
    Direction direction;
    bool keptFirst; // when the edge was judged: a vertex may become the last of its cluster since
    bool keptSecond;

    std::partial_ordering operator<=>(const CollapseCandidate&) const = default;
};

/// What a pass knows. The cost of moving a vertex depends on its own triangles alone, so it is kept until they change:
/// most edges that are judged again after a collapse have an end that it did not touch. Of a hub, whose moves would
/// take the square of its degree to cost, the triangles are kept instead.
struct KIVMeshCleaner::CollapseState {
    CollapseState(const KIVMeshTopology& topology, Criterion passCriterion, double passTolerance, bool passJudges)
        : criterion(passCriterion), tolerance(passTolerance), judges(passJudges), candidates(topology.NbEdges()),
          costs(topology.NbEdges()), costed(topology.NbSlots()), hubs(topology.NbSlots()) {}

    void Forget(int slot) {
        costed[slot] = false;
        hubs[slot] = nullptr;
    }

    Criterion criterion;
    double tolerance; // in the frame
    bool judges;      // the caller's tolerance is not below the least that a pass judges by
    KIVEdgeQueue<CollapseCandidate, std::greater<>> candidates;
    bool anyPutOff = false;
    std::vector<std::array<double, 2>> costs;        // by edge, of moving its first and its second end
    std::vector<char> costed;                        // by vertex slot: its entries in `costs` or `hubs` hold
    std::vector<std::unique_ptr<KIVVertexFan>> hubs; // by vertex slot
    KIVVertexFan fan;                                // the one read last
    std::vector<int> fanTriangles;
};

int KIVMeshCleaner::CollapsePass(Criterion criterion, double tolerance) {
    CollapseState state(_topology, criterion, std::ldexp(tolerance, _frameExponent), tolerance >= kMinTolerance);
    for (int edge = 0; edge < _topology.NbEdges(); ++edge) AddCollapseCandidate(edge, state, 0, false);

    while (!state.candidates.IsEmpty()) {
        const CollapseCandidate best = state.candidates.GetFirst();
        if (best.direction == CollapseCandidate::kNotChosen) {
            ChooseCollapse(best, state, 0);
            continue;
        }
        state.candidates.Remove(best.edge);
        if (const int code = TryCollapse(best, state)) return code;
    }
    return 0;
}

/// A candidate that is refused is no failure: it comes back when a collapse nearby has it judged again.
int KIVMeshCleaner::TryCollapse(const CollapseCandidate& candidate, CollapseState& state) {
    const bool removeFirst = candidate.direction == CollapseCandidate::kRemoveFirst;
    const int removed = removeFirst ? candidate.key.first : candidate.key.second;
    const int kept = removeFirst ? candidate.key.second : candidate.key.first;
    PrefetchAround(removed, state);
    if (IsPinned(removed, kept, state) || !IsCollapseValid(_topology.GetEdge(candidate.edge))) return 0;
    if (_validator) {
        KIVMathPoint position;
        _mesh->GetPosition(kept, position);
        _validator->SetBarToCollapse(kept, removed, position);
        if (!_validator->CheckBeforeRun()) return 0;
    }

    const std::vector<Spoke> ring(_topology.GetSpokes(removed).begin(), _topology.GetSpokes(removed).end());
    if (ring.front().other == kNone) return KIV_REPORT("No Other vertex", kNoOtherVertex);
    const bool keptStays = !_optimalPositioning || IsPinned(kept, removed, state);
    if (!keptStays && state.anyPutOff) ChooseBeforeRelocation(kept, ring, state);
    if (const int code = Collapse(candidate.edge, removeFirst, keptStays)) return code;

    state.Forget(_topology.GetSlot(removed));
    for (const Spoke& spoke : ring) {
        if (!_topology.GetEdge(spoke.edge).IsInterior()) state.candidates.Remove(spoke.edge); // folded away
        state.Forget(_topology.GetSlot(spoke.other));
    }
    if (!keptStays)
        for (const Spoke& spoke : _topology.GetSpokes(kept)) state.Forget(_topology.GetSlot(spoke.other));
    RecomputeCollapseCandidates(ring, state, candidate.cost);
    return 0;
}

/// Asks for what judging again the edges around the neighbours of the vertex will read first. Those records lie far
/// from each other in memory, those of the queue anywhere: asked for at once, they come in together, not one by one.
/// A hub, whose records are many and mostly at hand already, is left out.
void KIVMeshCleaner::PrefetchAround(int vertex, const CollapseState& state) const {
    for (const Spoke& neighbour : _topology.GetSpokes(vertex)) {
        const std::span<const Spoke> spokes = _topology.GetSpokes(neighbour.other);
        if (spokes.size() >= kMinHubDegree) continue;
        for (const Spoke& spoke : spokes) {
            state.candidates.Prefetch(spoke.edge);
            kiv::Prefetch(&state.costs[spoke.edge]);
            kiv::Prefetch(&_topology.GetEdge(spoke.edge));
        }
    }
}

/// An edge next to the kept vertex that is not judged again keeps the cost that it had before that vertex moved.
void KIVMeshCleaner::ChooseBeforeRelocation(int kept, std::span<const Spoke> ring, CollapseState& state) const {
    const auto isInRing = [&](int vertex) { return std::ranges::binary_search(ring, vertex, {}, &Spoke::other); };
    for (const Spoke& neighbour : _topology.GetSpokes(kept)) {
        if (isInRing(neighbour.other)) continue;
        for (const Spoke& spoke : _topology.GetSpokes(neighbour.other)) {
            if (spoke.other == kept || isInRing(spoke.other)) continue;
            const CollapseCandidate* queued = state.candidates.Find(spoke.edge);
            if (queued && queued->direction == CollapseCandidate::kNotChosen) ChooseCollapse(*queued, state, 0);
        }
    }
}

void KIVMeshCleaner::RecomputeCollapseCandidates(std::span<const Spoke> ring, CollapseState& state,
                                                 double collapsedCost) const {
    const bool putOff = state.criterion == Criterion::Distance && collapsedCost == 0;
    state.anyPutOff |= putOff;
    for (const Spoke& neighbour : ring)
        for (const Spoke& spoke : _topology.GetSpokes(neighbour.other))
            AddCollapseCandidate(spoke.edge, state, _conservative ? collapsedCost : 0, putOff);
}

void KIVMeshCleaner::AddCollapseCandidate(int edge, CollapseState& state, double previous, bool putOff) const {
    const Edge& judged = _topology.GetEdge(edge);
    if (!judged.IsInterior() || judged.key.first == kNone) return;
    const CollapseCandidate candidate{
        0, judged.key, edge, CollapseCandidate::kNotChosen, IsKept(judged.key.first), IsKept(judged.key.second)};
    if (putOff && !(candidate.keptFirst && candidate.keptSecond))
        state.candidates.Add(candidate);
    else
        ChooseCollapse(candidate, state, previous);
}

/// Queues the edge in its better direction, or takes it off the queue when neither end may go. `previous` is minus a
/// deviation that counts against the tolerance, or 0.
void KIVMeshCleaner::ChooseCollapse(CollapseCandidate candidate, CollapseState& state, double previous) const {
    const auto costOf = [&](bool kept, int vertex, int target) {
        const double cost = kept ? kRefused : GetMoveCost(vertex, {target, candidate.edge}, state);
        return previous < 0 && -cost - previous > state.tolerance ? kRefused : cost;
    };
    const double first = costOf(candidate.keptFirst, candidate.key.first, candidate.key.second);
    const double second = costOf(candidate.keptSecond, candidate.key.second, candidate.key.first);
    if (first == kRefused && second == kRefused) return state.candidates.Remove(candidate.edge);
    candidate.cost = std::max(first, second);
    candidate.direction = first > second ? CollapseCandidate::kRemoveFirst : CollapseCandidate::kRemoveSecond;
    state.candidates.Add(candidate);
}

double KIVMeshCleaner::GetMoveCost(int vertex, const Spoke& along, CollapseState& state) const {
    const int slot = _topology.GetSlot(vertex);
    if (!std::exchange(state.costed[slot], true)) CostMovesOf(vertex, state);
    return state.hubs[slot] ? ComputeCollapseCost(*state.hubs[slot], along.other, state)
                            : state.costs[along.edge][vertex > along.other];
}

void KIVMeshCleaner::CostMovesOf(int vertex, CollapseState& state) const {
    const std::span<const Spoke> spokes = _topology.GetSpokes(vertex);
    const bool readable = ReadFan(vertex, state);
    if (readable && spokes.size() >= kMinHubDegree && state.criterion == Criterion::Distance) {
        state.hubs[_topology.GetSlot(vertex)] = std::make_unique<KIVVertexFan>(state.fan);
        return;
    }
    for (const Spoke& spoke : spokes)
        state.costs[spoke.edge][vertex > spoke.other] =
            readable ? ComputeCollapseCost(state.fan, spoke.other, state) : kRefused;
}

double KIVMeshCleaner::ComputeCollapseCost(const KIVVertexFan& moved, int onto, const CollapseState& state) const {
    KIVVertexFan::Target target{onto, {}};
    if (!state.judges || !ReadPosition(onto, target.point)) return kRefused;
    double value;
    if (state.criterion == Criterion::Area)
        return moved.AreaCriterion(target, state.tolerance, value) ? value : kRefused;
    return moved.DistanceCriterion(target, state.tolerance, value) && moved.KeepsOrientation(target) ? -value
                                                                                                     : kRefused;
}

bool KIVMeshCleaner::ReadFan(int vertex, CollapseState& state) const {
    KIVMathPoint position;
    if (!ReadPosition(vertex, position)) return false;
    state.fan.Reset(vertex, position);
    _topology.GetTrianglesAround({vertex}, state.fanTriangles);
    KIVMeshFacet facet;
    return std::ranges::all_of(state.fanTriangles,
                               [&](int triangle) { return ReadFacet(triangle, facet) && state.fan.Add(facet); });
}

bool KIVMeshCleaner::IsPinned(int vertex, int target, CollapseState& state) const {
    KIVMathPoint position;
    if (IsKept(vertex) || !ReadPosition(target, position)) return true;
    if (const auto& hub = state.hubs[_topology.GetSlot(vertex)]) return !hub->KeepsOrientation({target, position});
    return !ReadFan(vertex, state) || !state.fan.KeepsOrientation({target, position});
}

/// The link condition: the ends have no common neighbour but the two opposite vertices, and close no tetrahedron.
bool KIVMeshCleaner::IsCollapseValid(const Edge& edge) const {
    int a, b;
    if (GetOppositeVertices(edge, a, b) != 0 || a < 0 || b < 0 || a == b) return false;

    auto [smaller, larger] = edge.key;
    if (_topology.GetSpokes(smaller).size() > _topology.GetSpokes(larger).size()) std::swap(smaller, larger);
    int common = 0;
    for (const Spoke& spoke : _topology.GetSpokes(smaller)) {
        if (_topology.FindEdge(larger, spoke.other) == kNone) continue;
        if (spoke.other != a && spoke.other != b) return false;
        ++common;
    }
    if (common != 2) return false;

    const int across = _topology.FindEdge(a, b);
    return across == kNone || !HasTriangle(across, edge.key.first) || !HasTriangle(across, edge.key.second);
}

bool KIVMeshCleaner::HasTriangle(int edge, int vertex) const {
    int a, b;
    return GetOppositeVertices(_topology.GetEdge(edge), a, b) == 0 && (a == vertex || b == vertex);
}
