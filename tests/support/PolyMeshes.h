/*
 * Builds closed triangle meshes, carries them to and from KIVIPolyMesh, and measures them.
 * SphereMesh bends the result of CubeMesh, so both share one connectivity. The measures rest on
 * the winding of the triangles, which CubeMesh sets outwards.
 */
#pragma once

#include "KIVPolyMeshImpl.h"
#include "KIVRef.h"
#include "TriangleMeshes.h"

#include <array>
#include <map>

namespace support {

/// The surface of [0, cells]^3 in unit squares of two triangles, facing outwards.
inline TriangleMesh CubeMesh(int cells) {
    TriangleMesh mesh;
    // Maps grid nodes to vertex numbers, so that faces share the vertices along their common edges
    // and the surface is closed.
    std::map<std::array<int, 3>, int> numbers;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2, far = face % 2;
        // The axes for s and t swap between the near and far faces, so that s cross t points
        // outwards on both. For axis 0, the far face has s along y and t along z, giving +x; the
        // near face has them exchanged, giving -x.
        const auto vertex = [&](int s, int t) {
            std::array<int, 3> node;
            node[axis] = far * cells;
            node[(axis + 2 - far) % 3] = s;
            node[(axis + 1 + far) % 3] = t;
            const auto [entry, isNew] = numbers.emplace(node, mesh.NbVertices());
            if (isNew) mesh.AddPoint(KIVMathPoint(node[0], node[1], node[2]));
            return entry->second;
        };
        for (int t = 0; t < cells; ++t)
            for (int s = 0; s < cells; ++s) {
                const int a = vertex(s, t), b = vertex(s + 1, t), c = vertex(s + 1, t + 1), d = vertex(s, t + 1);
                mesh.AddTriangle(a, b, c);
                mesh.AddTriangle(a, c, d);
            }
    }
    mesh.BuildNeighbours();
    return mesh;
}

/// The unit sphere in 12 cells^2 triangles of about equal size.
inline TriangleMesh SphereMesh(int cells) {
    return Moved(CubeMesh(cells), [=](const KIVMathPoint& p) {
        // Maps [0, cells] to [-1, 1] in equal steps of angle rather than length, which evens out
        // the triangles after projection. For 4 cells, x = 1 goes to tan(-pi/8), about -0.41,
        // instead of -0.5.
        const auto spread = [=](double x) { return std::tan(KIVPI / 2 * (x / cells - 0.5)); };
        return KIVMathPoint(KIVMathVector(spread(p.x), spread(p.y), spread(p.z)).Normalized());
    });
}

/// Adds the vertices and triangles to an empty mesh, which numbers them from 1.
inline void Fill(KIVIPolyMesh& poly, const TriangleMesh& mesh) {
    int index;
    for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex) poly.AddVertex(mesh.Point(vertex), index);
    for (int t = 0; t < mesh.NbTriangles(); ++t) {
        // The + 1 matches the numbering of an empty mesh; if it already held vertices, these
        // corners would refer to the wrong ones.
        const int corners[3] = {mesh.Vertex(t, 0) + 1, mesh.Vertex(t, 1) + 1, mesh.Vertex(t, 2) + 1};
        poly.AddTriangle(corners, index);
    }
}

inline KIVRef<KIVIPolyMesh> ToPolyMesh(const TriangleMesh& mesh) {
    auto poly = KIVRef<KIVIPolyMesh>::Adopt(KIVPolyMeshImpl::New());
    Fill(*poly, mesh);
    return poly;
}

/// What the mesh holds, numbered from 0 in the order of its iterators.
inline TriangleMesh FromPolyMesh(const KIVIPolyMesh& poly) {
    std::vector<int> vertices, triangles;
    poly.ListVertices(vertices);
    poly.ListTriangles(triangles);
    TriangleMesh mesh;
    // From the poly mesh's own vertex numbers, which need not be consecutive, to positions in the
    // new mesh. A corner that was not listed makes at() throw below.
    std::map<int, int> numbers;
    for (const int vertex : vertices) {
        KIVMathPoint position;
        poly.GetPosition(vertex, position);
        numbers[vertex] = mesh.NbVertices();
        mesh.AddPoint(position);
    }
    for (const int triangle : triangles) {
        int corners[3];
        poly.GetTriangle(triangle, corners);
        mesh.AddTriangle(numbers.at(corners[0]), numbers.at(corners[1]), numbers.at(corners[2]));
    }
    mesh.BuildNeighbours();
    return mesh;
}

/// The normal of a triangle, as long as its area.
inline KIVMathVector AreaVector(const TriangleMesh& mesh, int triangle) {
    const auto point = [&](int k) { return mesh.Point(mesh.Vertex(triangle, k)); };
    return (point(1) - point(0)).Cross(point(2) - point(0)) / 2;
}

inline double SurfaceArea(const TriangleMesh& mesh) {
    double area = 0;
    for (int t = 0; t < mesh.NbTriangles(); ++t) area += AreaVector(mesh, t).Norm();
    return area;
}

// Sums signed tetrahedra from the origin to each triangle, so the surface must be closed; inward
// winding gives a negative volume. For the unit cube, the three faces through the origin add 0 and
// the others 1/3 each.
inline double EnclosedVolume(const TriangleMesh& mesh) {
    double volume = 0;
    for (int t = 0; t < mesh.NbTriangles(); ++t)
        volume += AreaVector(mesh, t).Dot(mesh.Point(mesh.Vertex(t, 0)).AsVector()) / 3;
    return volume;
}

/// Whether every edge is run once each way, and V - E + F = 2.
inline bool IsTopologicalSphere(const TriangleMesh& mesh) {
    std::map<std::pair<int, int>, int> runs;
    // Counts directed edges. For k = 2 this asks for corner 3, which relies on Vertex to wrap
    // round to corner 0.
    for (int t = 0; t < mesh.NbTriangles(); ++t)
        for (int k = 0; k < 3; ++k) ++runs[{mesh.Vertex(t, k), mesh.Vertex(t, k + 1)}];
    for (const auto& [edge, count] : runs)
        if (count != 1 || !runs.contains({edge.second, edge.first})) return false;
    // Every edge now has two triangles, so E = 3F / 2 and Euler's formula becomes 2V - F = 4. A
    // cube of one cell has 8 vertices and 12 triangles: 16 - 12 = 4.
    return 2 * mesh.NbVertices() - mesh.NbTriangles() == 4;
}

} // namespace support
