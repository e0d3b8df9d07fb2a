// Cleans a finely meshed cube, of which only the eight corners matter.
#include "KIVSurfMeshCleaner.h"
#include "KIVZMDOutput.h"
#include "PolyMeshes.h"

#include <cstdio>
#include <memory>

int main() {
    KIVZMDOutput::SetDestination(nullptr);
    const support::TriangleMesh cube = support::CubeMesh(10);
    const auto mesh = KIVRef<KIVIPolyMesh>::Adopt(KIVPolyMeshImpl::New());
    support::Fill(*mesh, cube); // AddVertex and AddTriangle

    const std::unique_ptr<KIVSurfMeshCleaner> cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    cleaner->SetMinimumEdgeLength(0.01);
    if (cleaner->Run(1e-3, true) != 0) return 1;

    const support::TriangleMesh cleaned = support::FromPolyMesh(*mesh);
    const double volume = support::EnclosedVolume(cleaned);
    std::printf("A cube of edge 10 in %d triangles, cleaned:\n", cube.NbTriangles());
    std::printf("  %d vertices and %d triangles (exact: 8 and 12)\n", cleaned.NbVertices(), cleaned.NbTriangles());
    std::printf("  volume %.4f (exact: 1000)\n", volume);
    return cleaned.NbTriangles() == 12 && std::abs(volume - 1000) < 0.01 ? 0 : 1;
}
