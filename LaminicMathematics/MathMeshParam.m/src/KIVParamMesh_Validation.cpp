#include "KIVMathReport.h"
#include "KIVParamMesh.h"
#include "KIVZMDOutput.h"

#include <algorithm>

namespace {

constexpr int kNone = KIVParamMesh::kNone;

/// Reports why a mesh is refused, and is true.
#define KIV_REFUSE(message) (KIV_REPORT(message, kiv::kFailure) != 0)

/// The corner of a triangle whose edge joins two vertices, whichever way it runs; or kNone.
int FindEdge(const KIVParamMesh& mesh, int triangle, int a, int b) {
    const int corner = mesh.FindCorner(triangle, a);
    if (corner == kNone || mesh.GetVertex(KIVParamMesh::Next(corner)) == b) return corner;
    const int previous = KIVParamMesh::Previous(corner);
    return mesh.GetVertex(previous) == b ? previous : kNone;
}

/// An edge from a hub vertex to a rim vertex, seen from one of its triangles. It turns around the hub whatever the
/// orientation of the triangles, whose links must be valid.
struct Spoke {
    const KIVParamMesh& mesh;
    int triangle;
    int hub;
    int rim;

    int Across() const { return mesh.GetNeighbour(FindEdge(mesh, triangle, hub, rim)); }
    /// Moves to the other edge of the same triangle at the hub.
    void Swing() { rim = mesh.GetVertex(KIVParamMesh::Previous(FindEdge(mesh, triangle, hub, rim))); }
    /// Crosses the edge and the triangle behind it; false, without moving, on the boundary.
    bool Turn() {
        const int next = Across();
        if (next == kNone) return false;
        triangle = next;
        Swing();
        return true;
    }
};

bool IsOnBoundary(const KIVParamMesh& mesh, int triangle) {
    return std::ranges::count(mesh.GetNeighbours(triangle), kNone) > 0;
}

bool HasBadLink(const KIVParamMesh& mesh, int corner) {
    const int triangle = corner / 3, neighbour = mesh.GetNeighbour(corner), next = KIVParamMesh::Next(corner);
    if (neighbour == kNone) return false;
    if (neighbour == triangle || neighbour == mesh.GetNeighbour(next)) return true;
    if (neighbour < 0 || neighbour >= mesh.GetNbTriangles()) return KIV_REFUSE(" overflow array found!!");

    const int a = mesh.GetVertex(corner), b = mesh.GetVertex(next), twin = FindEdge(mesh, neighbour, a, b);
    if (twin == kNone) return true;
    if (mesh.GetNeighbour(twin) != triangle) return KIV_REFUSE("bad neighbor!!");
    if (mesh.GetVertex(twin) == a)
        KIVZMDOutput::GetOut() << " bad  orientation of  triangle " << triangle << " (" << a << ", " << b << ", "
                               << mesh.GetVertex(KIVParamMesh::Previous(corner)) << ")\n";
    return false;
}

bool IsBadTriangle(const KIVParamMesh& mesh, int triangle) {
    if (mesh.GetNbTriangles() > 1 && std::ranges::count(mesh.GetNeighbours(triangle), kNone) == 3) return true;
    for (int corner = 3 * triangle; corner < 3 * triangle + 3; ++corner)
        if (mesh.GetVertex(corner) == mesh.GetVertex(KIVParamMesh::Next(corner)) || HasBadLink(mesh, corner))
            return true;
    return false;
}

bool HasClosedPart(const KIVParamMesh& mesh) {
    int nbParts = 0;
    const std::vector<int> parts = mesh.GetPartOfTriangles(nbParts);
    std::vector<bool> isOpen(nbParts);
    for (int triangle = 0; triangle < mesh.GetNbTriangles(); ++triangle)
        if (IsOnBoundary(mesh, triangle)) isOpen[parts[triangle]] = true;
    return std::count(isOpen.begin(), isOpen.end(), false) > 0;
}

/// Whether one walk along the boundary meets every boundary edge. Links that answer each other bring it back.
bool HasOneBoundary(const KIVParamMesh& mesh) {
    int nbEdges = 0, start = kNone;
    for (int corner = 0; corner < mesh.GetNbCorners(); ++corner) {
        if (mesh.GetNeighbour(corner) != kNone) continue;
        ++nbEdges;
        start = corner;
    }
    Spoke edge{mesh, start / 3, mesh.GetVertex(start), mesh.GetVertex(KIVParamMesh::Next(start))};
    int walked = 0;
    do {
        std::swap(edge.hub, edge.rim);
        edge.Swing();
        while (edge.Turn()) continue;
        ++walked;
    } while (FindEdge(mesh, edge.triangle, edge.hub, edge.rim) != start);
    return walked == nbEdges;
}

/// The number of triangles that can be reached from a corner by turning around its vertex.
std::size_t CountFan(const KIVParamMesh& mesh, int corner) {
    std::size_t count = 1;
    for (const int rimCorner : {KIVParamMesh::Next(corner), KIVParamMesh::Previous(corner)}) {
        for (Spoke spoke{mesh, corner / 3, mesh.GetVertex(corner), mesh.GetVertex(rimCorner)}; spoke.Turn(); ++count)
            if (spoke.triangle == corner / 3) return count;
    }
    return count;
}

} // namespace

bool KIVParamMesh::ValidateTriangles(bool acceptInternalBoundaries) const {
    if (IsEmpty()) return KIV_REPORT_NULL(kiv::kFailure) != 0;
    for (int triangle = 0; triangle < GetNbTriangles(); ++triangle)
        if (IsBadTriangle(*this, triangle)) return true;
    if (HasClosedPart(*this)) return KIV_REFUSE(" Closed Mesh ");
    if (!acceptInternalBoundaries && !HasOneBoundary(*this)) return KIV_REFUSE(" More than 1 Boundary ");
    return false;
}

bool KIVParamMesh::ValidateVertices() const {
    for (int vertex = 0; vertex < GetNbVertices(); ++vertex) {
        const std::span<const int> corners = GetCornersOfVertex(vertex);
        if (corners.empty()) return KIV_REFUSE(" Isolated Vertix found!!");
        if (CountFan(*this, corners.front()) != corners.size()) return true;
    }
    return false;
}
