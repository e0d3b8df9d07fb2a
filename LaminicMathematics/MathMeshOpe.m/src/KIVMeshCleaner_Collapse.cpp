/*
 * Carries out one accepted collapse, keeping the topology, the mesh and the clusters in step. The
 * displacement of the kept vertex is solved first, while both ends still have their own edges and
 * triangles. The topology is folded next, as that reads triangle corners from the mesh, and only
 * then are the vertices merged there. The kept vertex moves last, and a nonzero code on the way
 * ends the collapse where it stands.
 */
#include "KIVMath3x3Matrix.h"
#include "KIVMathReport.h"
#include "KIVMeshCleaner.h"
#include "KIVMeshCleanerVertexClusterToKeep.h"
#include "KIVSortUnique.h"
#include "KIVZMDOutput.h"

/// The edge has passed IsCollapseValid, and the removed end is not on the border.
int KIVMeshCleaner::Collapse(int edge, bool removeFirst, bool keptPinned) {
    const Edge collapsed = _topology.GetEdge(edge);
    const int removed = removeFirst ? collapsed.key.first : collapsed.key.second;
    const int kept = removeFirst ? collapsed.key.second : collapsed.key.first;

    KIVMathVector delta;
    if (!keptPinned)
        if (const int code = ComputeOptimalDisplacement(collapsed, kept, delta)) return code;
    if (const int code = FoldEdges(edge, kept, removed)) return code;
    TraceCollapse(removed);

    if (_mesh->MergeVertices(kept, removed) != 0 || _mesh->RemoveVertex(removed) != 0)
        return KIV_REPORT("FAILED", kMeshFailure);
    // Lowers the count of the cluster, so that IsKept protects its survivor once one is left.
    if (_clusters) _clusters->RemoveVertex(removed);
    if (keptPinned) return 0;

    KIVMathPoint position;
    if (!ReadPosition(kept, position) || _mesh->SetPosition(kept, position + delta) != 0)
        return KIV_REPORT("FAILED", kMeshFailure);
    return 0;
}

/// Closes each triangle of the edge by joining its two other sides, and hands the remaining edges to the kept vertex.
int KIVMeshCleaner::FoldEdges(int edge, int kept, int removed) {
    const Edge collapsed = _topology.GetEdge(edge);
    int opposite[2];
    if (const int code = GetOppositeVertices(collapsed, opposite[0], opposite[1])) return code;
    for (int side = 0; side < 2; ++side) {
        const int closed = collapsed.triangles[side];
        const int folded = _topology.FindEdge(removed, opposite[side]);
        const TrianglePair pair = _topology.GetEdge(folded).triangles;
        // With removed r, kept k and opposite a, the closed triangle k r a lies on both r-a and
        // k-a. The triangle beyond r-a takes its place on k-a, after which r-a can go.
        const int beyond = pair[0] == closed ? pair[1] : pair[1] == closed ? pair[0] : kNone;
        if (const int code = ReplaceTriangle(_topology.FindEdge(kept, opposite[side]), closed, beyond)) return code;
        _topology.RemoveEdge(folded);
    }
    _topology.RemoveEdge(edge);
    // The loop ends because each move takes an edge off the spokes of the removed vertex. The
    // spoke is copied, as that list changes under it.
    while (!_topology.GetSpokes(removed).empty()) {
        const Spoke spoke = _topology.GetSpokes(removed).back();
        _topology.MoveEdge(spoke.edge, kept, spoke.other);
    }
    return 0;
}

/// Moves the kept vertex to the x that minimises the sum of (n . (x - Q))^2 over the planes around the edge, n being
/// twice the area long, plus L^4 / 2 times the sum of |x - P|^2 over its neighbours. A singular system leaves it alone.
int KIVMeshCleaner::ComputeOptimalDisplacement(const Edge& edge, int kept, KIVMathVector& delta) const {
    std::vector<int> neighbours, triangles;
    for (const int end : {edge.key.first, edge.key.second})
        for (const Spoke& spoke : _topology.GetSpokes(end))
            if (spoke.other != edge.key.first && spoke.other != edge.key.second) neighbours.push_back(spoke.other);
    kiv::SortUnique(neighbours);
    _topology.GetTrianglesAround({edge.key.first, edge.key.second}, triangles);

    KIVMathPoint start, point;
    if (!ReadPosition(kept, start)) return KIV_REPORT("FAILED", kMeshFailure);
    // Measured from the start, so that the system yields a displacement and not a position.
    KIVMathVector pull;
    for (const int neighbour : neighbours) {
        if (!ReadPosition(neighbour, point)) return KIV_REPORT("FAILED", kMeshFailure);
        pull += point - start;
    }
    KIVMath3x3Matrix system = KIVMath3x3Matrix() * (static_cast<double>(neighbours.size()) * _relocationWeight);
    pull *= _relocationWeight;

    for (const int triangle : triangles) {
        if (triangle == edge.triangles[0] || triangle == edge.triangles[1]) continue;
        KIVMathVector normal;
        if (const int code = GetTrianglePlane(triangle, normal, point)) return code;
        // A normal (0, 0, 2) whose plane lies 0.5 above the start adds 4 to the zz entry and 2 to
        // the pull; alone, that moves z by 2 / 4 = 0.5, onto the plane.
        system += KIVMath3x3Matrix::Outer(normal, normal);
        pull += normal * normal.Dot(point - start);
    }
    KIVMath3x3Matrix inverse;
    delta = system.Inverse(inverse) ? inverse * pull : KIVMathVector();
    return 0;
}

// The normal is not brought to unit length, so a triangle of twice the area weighs four times as
// much in the sum of squares.
int KIVMeshCleaner::GetTrianglePlane(int triangle, KIVMathVector& normal, KIVMathPoint& origin) const {
    KIVMeshFacet facet;
    if (_mesh->GetTriangle(triangle, facet.vertices.data()) != 0) return kMeshFailure;
    if (!ReadPoints(facet)) return KIV_REPORT("FAILED", kMeshFailure);
    normal = facet.TriangleNormal();
    origin = facet.points[0];
    return 0;
}

// Runs before the mesh and the clusters drop the vertex, so its position and its cluster count can
// still be read.
void KIVMeshCleaner::TraceCollapse(int removed) const {
    if (_debugLevel > 0 && IsKept(removed))
        KIVZMDOutput::GetOut() << "KIVMeshCleaner::Collapse"
                               << " FROZEN not respected !!" << '\n';
    if (_debugLevel > 1) {
        KIVMathPoint at;
        _mesh->GetPosition(removed, at);
        at = KIVScaledPolyMesh::Scaled(at, -_frameExponent);
        KIVZMDOutput::GetOut() << "Collapse vertex : " << removed << " at " << at.x << ' ' << at.y << ' ' << at.z
                               << '\n';
    }
}
