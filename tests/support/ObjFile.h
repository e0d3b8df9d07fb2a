#pragma once

#include "TriangleMeshes.h"

#include <filesystem>
#include <fstream>

namespace support {

/// Writes a mesh as a Wavefront OBJ file, which mesh viewers open. Loose points come after its vertices.
inline void WriteObj(const std::filesystem::path& path, const TriangleMesh& mesh,
                     const std::vector<KIVMathPoint>& loosePoints = {}) {
    std::ofstream file;
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path);
    const auto writeVertex = [&](const KIVMathPoint& p) { file << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n'; };
    for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex) writeVertex(mesh.Point(vertex));
    for (int t = 0; t < mesh.NbTriangles(); ++t)
        file << "f " << mesh.Vertex(t, 0) + 1 << ' ' << mesh.Vertex(t, 1) + 1 << ' ' << mesh.Vertex(t, 2) + 1 << '\n';
    for (const KIVMathPoint& point : loosePoints) {
        writeVertex(point);
        file << "p -1\n";
    }
    file.close();
}

} // namespace support
