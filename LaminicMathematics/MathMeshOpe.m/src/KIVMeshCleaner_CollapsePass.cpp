#include "KIVMathReport.h"
#include "KIVMeshCleaner.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr double kRefused = -std::numeric_limits<double>::infinity(); // the cost of a move that may not be made
constexpr std::size_t kMinHubDegree = 24;

} // namespace

/// The move of one end of an edge onto the other.
///
/// Large flat faces grow hubs, vertices of hundreds of edges, and to cost all the moves of one after each collapse
/// beside it takes the square of that. So the move of a hub is costed only if its edge comes to the head of the queue,
/// from the fan as it was when the edge was judged: the result is the same.
struct KIVMeshCleaner::Move {
    double cost = kRefused;
    std::shared_ptr<const KIVVertexFan> hub{}; // set when the costing is put off
    KIVVertexFan::Target target{};
};

struct KIVMeshCleaner::Choice {
    std::array<Move, 2> moves; // of the first and of the second end
    double previous;           // minus a deviation that counts against the tolerance, or 0
};

/// The highest cost goes first, then the larger key.
struct KIVMeshCleaner::CollapseCandidate {
    double cost;
    Key key;
    int edge;
    bool removeFirst;
    std::shared_ptr<const Choice> putOff; // when set, the cost is only an upper bound

    std::partial_ordering operator<=>(const CollapseCandidate&) const = default;
};

/// What a pass knows. The cost of moving a vertex depends on its own triangles alone, so it is kept until they change:
/// most edges that are judged again after a collapse have an end that it did not touch.
struct KIVMeshCleaner::CollapseState {
    CollapseState(const KIVMeshTopology& topology, Criterion passCriterion, double passTolerance)
        : criterion(passCriterion), tolerance(passTolerance), candidates(topology.NbEdges()), costs(topology.NbEdges()),
          costed(topology.NbSlots()), hubs(topology.NbSlots()) {}

    double ComputeCollapseCost(const KIVVertexFan& moved, const KIVVertexFan::Target& target) const {
        double value;
        if (criterion == Criterion::Area) {
            if (moved.AreaCriterion(target, tolerance, value)) return value;
        } else if (moved.DistanceCriterion(target, tolerance, value) && moved.KeepsOrientation(target)) {
            return -value;
        }
        return kRefused;
    }

    /// Queues the edge in its better direction, or takes it off the queue when neither end may go.
    void Queue(int edge, const Key& key, const Choice& choice) {
        const auto costOf = [&](const Move& move) {
            const double cost = move.hub ? ComputeCollapseCost(*move.hub, move.target) : move.cost;
            return choice.previous < 0 && -cost - choice.previous > tolerance ? kRefused : cost;
        };
        const double first = costOf(choice.moves[0]), second = costOf(choice.moves[1]);
        if (first == kRefused && second == kRefused) return candidates.Remove(edge);
        const bool removeFirst = first > second;
        candidates.Add({std::max(first, second), key, edge, removeFirst, nullptr});
    }

    void Forget(int slot) {
        costed[slot] = false;
        hubs[slot] = nullptr;
    }

    Criterion criterion;
    double tolerance;
    KIVEdgeQueue<CollapseCandidate, std::greater<>> candidates;
    std::vector<std::array<double, 2>> costs;              // by edge, of moving its first and its second end
    std::vector<char> costed;                              // by vertex slot: its entries in `costs` or `hubs` hold
    std::vector<std::shared_ptr<const KIVVertexFan>> hubs; // by vertex slot
    KIVVertexFan fan;                                      // the one read last
    std::vector<int> fanTriangles;
};

int KIVMeshCleaner::CollapsePass(Criterion criterion, double tolerance) {
    CollapseState state(_topology, criterion, tolerance);
    for (int edge = 0; edge < _topology.NbEdges(); ++edge) ChooseCollapse(edge, state, 0);

    while (!state.candidates.IsEmpty()) {
        const CollapseCandidate best = state.candidates.GetFirst();
        state.candidates.Remove(best.edge);
        if (best.putOff)
            state.Queue(best.edge, best.key, *best.putOff);
        else if (const int code = TryCollapse(best, state))
            return code;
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

    state.Forget(_topology.GetSlot(removed));
    for (const Spoke& spoke : ring) {
        state.candidates.Remove(spoke.edge);
        state.Forget(_topology.GetSlot(spoke.other));
    }
    if (!keptStays)
        for (const Spoke& spoke : _topology.GetSpokes(kept)) state.Forget(_topology.GetSlot(spoke.other));
    RecomputeCollapseCandidates(ring, state, _conservative ? candidate.cost : 0);
    return 0;
}

void KIVMeshCleaner::RecomputeCollapseCandidates(std::span<const Spoke> ring, CollapseState& state,
                                                 double previous) const {
    for (const Spoke& neighbour : ring)
        for (const Spoke& spoke : _topology.GetSpokes(neighbour.other)) ChooseCollapse(spoke.edge, state, previous);
}

void KIVMeshCleaner::ChooseCollapse(int edge, CollapseState& state, double previous) const {
    const Edge& judged = _topology.GetEdge(edge);
    if (!judged.IsInterior() || judged.key.first == kNone) return;
    const auto [first, second] = judged.key;
    Choice choice{{GetMove(first, {second, edge}, state), GetMove(second, {first, edge}, state)}, previous};
    if (choice.moves[0].hub || choice.moves[1].hub)
        state.candidates.Add({0, judged.key, edge, false, std::make_shared<Choice>(std::move(choice))});
    else
        state.Queue(edge, judged.key, choice);
}

KIVMeshCleaner::Move KIVMeshCleaner::GetMove(int vertex, const Spoke& along, CollapseState& state) const {
    if (IsKept(vertex)) return {};
    const int slot = _topology.GetSlot(vertex);
    if (!std::exchange(state.costed[slot], true)) CostMovesOf(vertex, state);
    if (!state.hubs[slot]) return {state.costs[along.edge][vertex > along.other]};
    KIVMathPoint position;
    if (!ReadPosition(along.other, position)) return {};
    return {kRefused, state.hubs[slot], {along.other, position}};
}

void KIVMeshCleaner::CostMovesOf(int vertex, CollapseState& state) const {
    const std::span<const Spoke> spokes = _topology.GetSpokes(vertex);
    const bool readable = ReadFan(vertex, state);
    if (readable && spokes.size() >= kMinHubDegree && state.criterion == Criterion::Distance) { // area has no bound
        state.hubs[_topology.GetSlot(vertex)] = std::make_shared<KIVVertexFan>(state.fan);
        return;
    }
    for (const Spoke& spoke : spokes) {
        KIVMathPoint position;
        state.costs[spoke.edge][vertex > spoke.other] =
            readable && ReadPosition(spoke.other, position)
                ? state.ComputeCollapseCost(state.fan, {spoke.other, position})
                : kRefused;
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
