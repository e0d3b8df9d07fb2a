// Unrolls half a cylinder, which can be flattened without any distortion.
#include "Flattening.h"
#include "KIVParamOperator.h"
#include "KIVZMDOutput.h"

#include <cstdio>

int main() {
    KIVZMDOutput::SetDestination(nullptr);
    constexpr int kColumns = 60;
    support::TriangleMesh mesh = support::CylinderStrip(kColumns, 40, KIVPI, 2);

    const auto configuration = KIVRef<KIVSoftwareConfiguration>::Adopt(GetZMDSoftwareConfiguration());
    KIVParamOperator op(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), mesh.NbTriangles(),
                        mesh.NbVertices(), configuration.Get(), 3);
    op.SetBoxCenterAs(0, 0);
    if (op.Run(nullptr) != 0) return 1;

    double limits[4];
    op.GetUVLimits(limits);
    KIVMathPoint centre;
    if (op.GetXYZforUV(0, 0, centre.x, centre.y, centre.z) != 1) return 1;

    const double width = limits[2] - limits[0], height = limits[3] - limits[1];
    const double chords = 2 * kColumns * std::sin(KIVPI / (2 * kColumns));
    std::printf("Half a cylinder of %d triangles unrolls into a rectangle.\n", mesh.NbTriangles());
    std::printf("  its size:         %.6f x %.6f (exact: %.6f x 2)\n", width, height, chords);
    std::printf("  under its centre: y = %.6f, z = %.6f (exact: 1, 1)\n", centre.y, centre.z);
    return std::hypot(width - chords, height - 2) < 1e-6 && centre.DistanceTo({0, 1, 1}) < 1e-6 ? 0 : 1;
}
