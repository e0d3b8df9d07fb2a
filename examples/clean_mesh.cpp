// Cleans a finely meshed cube, of which only the eight corners matter. Given a folder, writes both meshes there.
#include "KIVSurfMeshCleaner.h"
#include "KIVZMDOutput.h"
#include "ObjFile.h"
#include "PolyMeshes.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    KIVZMDOutput::SetDestination(nullptr);
    const support::TriangleMesh cube = support::CubeMesh(10);
    const auto mesh = KIVRef<KIVIPolyMesh>::Adopt(KIVPolyMeshImpl::New());
    support::Fill(*mesh, cube); // AddVertex and AddTriangle

    const std::unique_ptr<KIVSurfMeshCleaner> cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    cleaner->SetMinimumEdgeLength(0.01);
    if (cleaner->Run(1e-3, true) != 0) return 1;

    // The cleaner works in place, so the result is read back from the mesh that was filled. The
    // cube itself stays as it was, for the printed count and the first file.
    const support::TriangleMesh cleaned = support::FromPolyMesh(*mesh);
    const double volume = support::EnclosedVolume(cleaned);
    std::printf("A cube of edge 10 in %d triangles, cleaned:\n", cube.NbTriangles());
    std::printf("  %d vertices and %d triangles (exact: 8 and 12)\n", cleaned.NbVertices(), cleaned.NbTriangles());
    std::printf("  volume %.4f (exact: 1000)\n", volume);

    // The files are written before the exit code is decided, so a cleaning that misses its target
    // can still be looked at.
    if (argc > 1) {
        support::WriteObj(std::filesystem::path(argv[1]) / "cube.obj", cube);
        support::WriteObj(std::filesystem::path(argv[1]) / "cleaned.obj", cleaned);
    }
    // Twelve is two triangles for each of six faces. The volume also catches a result with the
    // right count but a displaced corner.
    return cleaned.NbTriangles() == 12 && std::abs(volume - 1000) < 0.01 ? 0 : 1;
}
