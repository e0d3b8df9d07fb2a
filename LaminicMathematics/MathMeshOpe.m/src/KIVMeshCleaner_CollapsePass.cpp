#include "KIVMathReport.h"
#include "KIVMeshCleaner.h"

#include <algorithm>
#include <utility>

/// The highest cost goes first, then the larger key.
struct KIVMeshCleaner::CollapseCandidate {
    double cost;
    Key key;
    int edge;
    bool removeFirst;

    std::partial_ordering operator<=>(const CollapseCandidate&) const = default;
};

/// What a pass knows. The cost of moving a vertex depends on its own triangles alone, so it is kept until they change:
/// most edges that are judged again after a collapse have an end that it did not touch.
struct KIVMeshCleaner::CollapseState {
    CollapseState(const KIVMeshTopology& topology, Criterion passCriterion, double passTolerance)
        : criterion(passCriterion), tolerance(passTolerance), candidates(topology.NbEdges()), costs(topology.NbEdges()),
          costed(topology.NbSlots()) {}

    /// For the fan that was read last; nothing when the move is refused.
    std::optional<double> ComputeCollapseCost(const KIVVertexFan::Target& target) const {
        double value;
        if (criterion == Criterion::Area) {
            if (fan.AreaCriterion(target, tolerance, value)) return value;
        } else if (fan.DistanceCriterion(target, tolerance, value) && fan.KeepsOrientation(target)) {
            return -value;
        }
        return std::nullopt;
    }

    Criterion criterion;
    double tolerance;
    KIVEdgeQueue<CollapseCandidate, std::greater<>> candidates;
    std::vector<std::array<std::optional<double>, 2>> costs; // by edge, of removing its first and its second end
    std::vector<char> costed;                                // by vertex slot: its entries in `costs` hold
    KIVVertexFan fan;
    std::vector<int> fanTriangles;
};

int KIVMeshCleaner::CollapsePass(Criterion criterion, double tolerance) {
    CollapseState state(_topology, criterion, tolerance);
    for (int edge = 0; edge < _topology.NbEdges(); ++edge) ChooseCollapse(edge, state, 0);

    while (!state.candidates.IsEmpty()) {
        const CollapseCandidate best = state.candidates.GetFirst();
        state.candidates.Remove(best.edge);
        if (const int code = TryCollapse(best, state)) return code;
    }
    return 0;
}

/// A candidate that is refused is no failure: it comes back when a collapse nearby has it judged again.
int KIVMeshCleaner::TryCollapse(const CollapseCandidate& candidate, CollapseState& state) {
    const int removed = candidate.removeFirst ? candidate.key.first : candidate.key.second;
    const int kept = candidate.removeFirst ? candidate.key.second : candidate.key.first;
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
    if (const int code = Collapse(candidate.edge, candidate.removeFirst, keptStays)) return code;

    for (const Spoke& spoke : ring) {
        state.candidates.Remove(spoke.edge);
        state.costed[_topology.GetSlot(spoke.other)] = false;
    }
    if (!keptStays)
        for (const Spoke& spoke : _topology.GetSpokes(kept)) state.costed[_topology.GetSlot(spoke.other)] = false;
    RecomputeCollapseCandidates(ring, state, _conservative ? candidate.cost : 0);
    return 0;
}

void KIVMeshCleaner::RecomputeCollapseCandidates(std::span<const Spoke> ring, CollapseState& state,
                                                 double previous) const {
    for (const Spoke& neighbour : ring)
        for (const Spoke& spoke : _topology.GetSpokes(neighbour.other)) ChooseCollapse(spoke.edge, state, previous);
}

/// Queues the edge in its better direction, or takes it off the queue when neither end may go.
void KIVMeshCleaner::ChooseCollapse(int edge, CollapseState& state, double previous) const {
    const Edge& judged = _topology.GetEdge(edge);
    if (!judged.IsInterior() || judged.key.first == kNone) return;
    const std::optional<double> first = GetCollapseCost(edge, 0, state, previous);
    const std::optional<double> second = GetCollapseCost(edge, 1, state, previous);
    if (!first && !second) return state.candidates.Remove(edge);
    const bool removeFirst = first > second; // any cost is greater than none
    state.candidates.Add({removeFirst ? *first : *second, judged.key, edge, removeFirst});
}

/// The cost of removing end 0 or 1 of an edge. `previous` is minus a deviation that counts against the tolerance, or 0.
std::optional<double> KIVMeshCleaner::GetCollapseCost(int edge, int end, CollapseState& state, double previous) const {
    const Key key = _topology.GetEdge(edge).key;
    const int vertex = end == 0 ? key.first : key.second;
    if (IsKept(vertex)) return std::nullopt;
    if (!std::exchange(state.costed[_topology.GetSlot(vertex)], true)) CostMovesOf(vertex, state);
    const std::optional<double> cost = state.costs[edge][end];
    if (cost && previous < 0 && -*cost - previous > state.tolerance) return std::nullopt;
    return cost;
}

void KIVMeshCleaner::CostMovesOf(int vertex, CollapseState& state) const {
    const bool readable = ReadFan(vertex, state);
    for (const Spoke& spoke : _topology.GetSpokes(vertex)) {
        KIVMathPoint position;
        state.costs[spoke.edge][vertex > spoke.other] = readable && ReadPosition(spoke.other, position)
                                                            ? state.ComputeCollapseCost({spoke.other, position})
                                                            : std::nullopt;
    }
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
    return IsKept(vertex) || !ReadFan(vertex, state) || !ReadPosition(target, position) ||
           !state.fan.KeepsOrientation({target, position});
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
