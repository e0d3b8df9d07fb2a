/*
 * Writes the 3D mesh and then the UV mesh of a mapping function to a stream, each as counted
 * vertices followed by counted triangles.
 */
#include "KIVPolyMeshMappingFunction.h"

#include "KIVMathReport.h"
#include "KIVMathStream.h"

namespace {

bool WriteMesh(const KIVIPolyMesh* mesh, KIVMathStream& stream) {
    std::vector<int> vertices, triangles;
    if (!mesh || mesh->ListVertices(vertices) != 0 || mesh->ListTriangles(triangles) != 0) return false;

    stream.WriteLong(static_cast<int>(vertices.size()));
    for (const int vertex : vertices) {
        KIVMathPoint position;
        if (mesh->GetPosition(vertex, position) != 0) return false;
        // The index goes with the position because the numbering may have gaps and the triangles
        // below refer to it: live vertices 1 and 3 are written as 2, 1, P1, 3, P3.
        stream.WriteLong(vertex);
        stream.WritePoint(position);
    }
    stream.WriteLong(static_cast<int>(triangles.size()));
    for (const int triangle : triangles) {
        int corners[3];
        if (mesh->GetTriangle(triangle, corners) != 0) return false;
        for (const int vertex : corners) stream.WriteLong(vertex);
    }
    return true;
}

} // namespace

int KIVPolyMeshMappingFunction::Stream(KIVMathStream& stream) const {
    return WriteMesh(GetMesh3D(), stream) && WriteMesh(GetMeshUV(), stream) ? 0 : kiv::kFailure;
}
