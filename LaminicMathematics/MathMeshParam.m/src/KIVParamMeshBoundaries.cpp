/*
 * Splits the boundary vertices of a mesh into closed loops by walking from one boundary edge to
 * the next. A boundary vertex that no loop holds yet starts a new walk, and the placed flags,
 * shared by all walks, keep a vertex out of a second loop.
 */
#include "KIVParamMeshBoundaries.h"

#include "KIVMathReport.h"
#include "KIVParamMesh.h"
#include "KIVZMDOutput.h"

#include <utility>

namespace {

/// Turns around the vertex to the boundary edge that leaves it, and moves to the other end of that edge.
bool NextBoundaryVertex(const KIVParamMesh& mesh, int& vertex, int& triangle) {
    // One turn per corner of the vertex is enough to reach its boundary edge; the bound ends the
    // search when the links run in a circle.
    for (auto turns = mesh.GetCornersOfVertex(vertex).size(); turns > 0; --turns) {
        const int corner = mesh.FindCorner(triangle, vertex);
        if (corner == KIVParamMesh::kNone) {
            KIV_REPORT(" missing vertex", 0);
            return false;
        }
        if (mesh.GetNeighbour(corner) == KIVParamMesh::kNone) {
            vertex = mesh.GetVertex(KIVParamMesh::Next(corner));
            return true;
        }
        triangle = mesh.GetNeighbour(corner);
    }
    return false;
}

} // namespace

int KIVParamMeshBoundaries::RetrievalBoundaries(const KIVParamMesh& mesh) {
    std::vector<bool> placed(mesh.GetNbVertices());
    for (int start = 0; start < mesh.GetNbVertices(); ++start) {
        if (mesh.IsInterior(start) || placed[start]) continue;
        std::vector<int> loop;
        int vertex = start, triangle = mesh.GetCornersOfVertex(start).front() / 3;
        do {
            loop.push_back(vertex);
            placed[vertex] = true;
            // A placed vertex other than the start means that the walk cannot close properly, so
            // it fails; loops stored earlier stay in _loops.
            if (!NextBoundaryVertex(mesh, vertex, triangle) || (placed[vertex] && vertex != start))
                return KIV_REPORT(" RetrievalBoundaries failed", kiv::kFailure);
        } while (vertex != start);
        KIVZMDOutput::GetOut() << " current sise " << loop.size() << '\n';
        _loops.push_back(std::move(loop));
    }
    return 0;
}
