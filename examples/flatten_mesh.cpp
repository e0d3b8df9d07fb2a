// Unrolls a scroll, which can be flattened without any distortion. Given a folder, writes both meshes there.
#include "KIVParamOperator.h"
#include "KIVZMDOutput.h"
#include "ObjFile.h"

#include <cstdio>

int main(int argc, char** argv) {
    KIVZMDOutput::SetDestination(nullptr);
    constexpr int kColumns = 64;
    // The radius grows from 0.3 to 1 over 9 radians, and t only moves the point along z. The
    // surface therefore bends in one direction only.
    const auto scroll = [](double s, double t) {
        return KIVMathPoint((0.3 + 0.7 * s) * std::cos(9 * s), (0.3 + 0.7 * s) * std::sin(9 * s), 1.5 * t);
    };
    support::TriangleMesh mesh = support::GridMesh(kColumns, 12, scroll, 0);

    const auto configuration = KIVRef<KIVSoftwareConfiguration>::Adopt(GetZMDSoftwareConfiguration());
    // The operator receives raw pointers into the vectors of the mesh, so the mesh must outlive it
    // and its vectors must not be resized meanwhile.
    KIVParamOperator op(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), mesh.NbTriangles(),
                        mesh.NbVertices(), configuration.Get(), 3);
    if (op.Run(nullptr) != 0) return 1;

    double limits[4], spiralLength = 0;
    op.GetUVLimits(limits);
    // The first 65 points are the row t = 0. Chords are summed instead of the smooth arc, because
    // it is the edges of the triangles that keep their length.
    for (int i = 0; i < kColumns; ++i) spiralLength += mesh.Point(i).DistanceTo(mesh.Point(i + 1));
    const double width = limits[2] - limits[0], height = limits[3] - limits[1];
    std::printf("A scroll of %d triangles unrolls into a rectangle:\n", mesh.NbTriangles());
    std::printf("  %.6f x %.6f (exact: %.6f x 1.5)\n", width, height, spiralLength);

    if (argc > 1) {
        std::vector<KIVMathPoint> uv(mesh.NbVertices());
        for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex)
            op.GetUVforVertex(vertex, uv[vertex].x, uv[vertex].y);
        support::WriteObj(std::filesystem::path(argv[1]) / "scroll.obj", mesh);
        support::WriteObj(std::filesystem::path(argv[1]) / "flat.obj", support::MakeMesh(uv, mesh.triangles));
    }
    // The spiral has to run along u: a layout turned by 90 degrees would fail even without
    // distortion.
    return std::hypot(width - spiralLength, height - 1.5) < 1e-6 ? 0 : 1;
}
