#include "KIVMathReport.h"
#include "KIVMeshCleaner.h"

#include <algorithm>

namespace {

constexpr double kNoGain = 1e20;
constexpr double kMinRelativeGain = 1e-4;
constexpr std::size_t kMinDegree = 4; // a flip takes an edge from each end

/// Two triangles may be flipped when they are nearly coplanar, or when one is a sliver beside the other.
bool NormalsAllowFlip(const KIVMathVector& n, const KIVMathVector& m) {
    constexpr double kCoplanarCosine = 0.866; // 30 degrees
    constexpr double kOrthogonalSquareCosine = 1e-4;
    constexpr double kSliverRatio = 0.1;
    const double dot = n.Dot(m), normN = n.Norm(), normM = m.Norm();
    if (dot >= kCoplanarCosine * normN * normM) return true;
    if (dot * dot <= kOrthogonalSquareCosine * n.SquareNorm() * m.SquareNorm()) return false;
    return kSliverRatio * normM > normN || kSliverRatio * normN > normM;
}

} // namespace

int KIVMeshCleaner::FlipUntilStable() {
    for (int count = 1; count > 0;)
        if (const int code = FlipPass(count)) return code;
    return 0;
}

int KIVMeshCleaner::FlipPass(int& count) {
    count = 0;
    FlipCandidates candidates(_topology.NbEdges());
    for (int edge = 0; edge < _topology.NbEdges(); ++edge)
        if (const int code = RequeueFlipCandidate(edge, candidates)) return code;

    while (!candidates.IsEmpty()) {
        const int edge = candidates.GetFirst().edge;
        candidates.Remove(edge);
        if (!IsFlipValid(_topology.GetEdge(edge))) continue;
        if (const int code = FlipEdge(edge, candidates)) return code;
        ++count;
    }
    return 0;
}

/// The area times the sum of the squared sides, over 12. In a plane, the Delaunay triangulation has the least.
double KIVMeshCleaner::TriangleEnergy(int p, int q, int r, int& code) const {
    // In a fixed order a triangle has one energy to the last bit, so every flip lowers the total and flipping ends.
    KIVMeshFacet facet{{p, q, r}, {}};
    std::ranges::sort(facet.vertices);
    if (!ReadPoints(facet)) {
        code = kMeshFailure;
        return 0;
    }
    const auto& [a, b, c] = facet.points;
    const double area = facet.TriangleNormal().Norm() / 2;
    return area / 12 * (b.SquareDistanceTo(a) + c.SquareDistanceTo(b) + a.SquareDistanceTo(c));
}

int KIVMeshCleaner::ComputeFlipGain(const Edge& edge, double& delta, double& ratio) const {
    delta = ratio = kNoGain;
    int a, b;
    int code = GetOppositeVertices(edge, a, b);
    if (code != 0) return code;
    const auto [i, j] = edge.key;
    const double before = TriangleEnergy(i, a, j, code) + TriangleEnergy(i, b, j, code);
    const double after = TriangleEnergy(a, i, b, code) + TriangleEnergy(a, j, b, code);
    if (code != 0) return code;
    delta = after - before;
    if (before > _flipEnergyFloor) ratio = delta / before;
    return 0;
}

int KIVMeshCleaner::RequeueFlipCandidate(int edge, FlipCandidates& candidates) const {
    const Edge& judged = _topology.GetEdge(edge);
    if (!judged.IsInterior()) return 0;
    double delta, ratio;
    if (const int code = ComputeFlipGain(judged, delta, ratio)) return code;
    if (ratio < -kMinRelativeGain)
        candidates.Add({delta, judged.key, edge});
    else
        candidates.Remove(edge);
    return 0;
}

bool KIVMeshCleaner::IsFlipValid(const Edge& edge) const {
    const auto [i, j] = edge.key;
    if (IsKept(i) && IsKept(j)) return false;
    int a, b;
    if (GetOppositeVertices(edge, a, b) != 0) return false;
    if (_topology.GetSpokes(i).size() < kMinDegree || _topology.GetSpokes(j).size() < kMinDegree) return false;
    if (a == b || _topology.GetSpokes(a).empty() || _topology.GetSpokes(b).empty()) return false;
    if (_topology.FindEdge(a, b) != kNone) return false;
    KIVMeshFacet first, second;
    return ReadFacet(edge.triangles[0], first) && ReadFacet(edge.triangles[1], second) &&
           NormalsAllowFlip(first.TriangleNormal(), second.TriangleNormal());
}

int KIVMeshCleaner::FlipEdge(int edge, FlipCandidates& candidates) {
    const Edge old = _topology.GetEdge(edge);
    int a, b;
    TrianglePair added;
    if (const int code = GetOppositeVertices(old, a, b)) return code;
    if (const int code = FlipInMesh(old, a, b, added)) return code;

    const int ends[2] = {old.key.first, old.key.second}, opposite[2] = {a, b};
    for (int side = 0; side < 2; ++side)
        for (int end = 0; end < 2; ++end)
            if (const int code =
                    ReplaceTriangle(_topology.FindEdge(ends[end], opposite[side]), old.triangles[side], added[end]))
                return code;
    _topology.MoveEdge(edge, a, b);
    _topology.GetTriangles(edge) = added;
    return RequeueAroundFlip(edge, old.key, candidates);
}

/// Replaces the two triangles of the edge by one at its first end and one at its second, oriented as they were.
int KIVMeshCleaner::FlipInMesh(const Edge& edge, int a, int b, TrianglePair& added) {
    const auto [i, j] = edge.key;
    int old[3];
    if (_mesh->GetTriangle(edge.triangles[0], old) != 0) return KIV_REPORT("FAILED", kMeshFailure);
    if (old[(std::ranges::find(old, i) - old + 1) % 3] == j) std::swap(a, b);
    const int atFirst[3] = {i, a, b}, atSecond[3] = {j, b, a};
    if (_mesh->AddTriangle(atFirst, added[0]) != 0 || _mesh->AddTriangle(atSecond, added[1]) != 0 ||
        _mesh->RemoveTriangle(edge.triangles[0], 0) != 0 || _mesh->RemoveTriangle(edge.triangles[1], 0) != 0)
        return KIV_REPORT("FAILED", kMeshFailure);
    return 0;
}

/// Judges the four sides again, and the edges of a new end that has just reached the degree at which they may flip.
int KIVMeshCleaner::RequeueAroundFlip(int edge, const Key& oldEnds, FlipCandidates& candidates) const {
    const Key ends = _topology.GetEdge(edge).key;
    for (const int end : {ends.first, ends.second}) {
        for (const int oldEnd : {oldEnds.first, oldEnds.second})
            if (const int code = RequeueFlipCandidate(_topology.FindEdge(end, oldEnd), candidates)) return code;

        const std::span<const Spoke> spokes = _topology.GetSpokes(end);
        if (spokes.size() != kMinDegree) continue;
        for (const Spoke& spoke : spokes) {
            if (spoke.edge == edge || spoke.other == oldEnds.first || spoke.other == oldEnds.second) continue;
            if (const int code = RequeueFlipCandidate(spoke.edge, candidates)) return code;
        }
    }
    return 0;
}
