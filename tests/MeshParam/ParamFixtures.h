#pragma once

#include "Flattening.h"

#include <algorithm>

namespace support {

constexpr int kNewest = KIVZMDVersionLevel_Newest;
constexpr int kOldest = Flattening::kNoConfiguration;

inline KIVMathPoint2D OwnXY(const KIVMathPoint& p) {
    return {p.x, p.y};
}

/// Bends the unit square so far that a mesh whose boundary follows it folds.
inline KIVMathPoint2D Horseshoe(const KIVMathPoint& p) {
    return {(1.1 - 0.3 * p.y) * std::cos(5 * p.x), (1.1 - 0.3 * p.y) * std::sin(5 * p.x)};
}

/// Triangles around vertex 0, at the given height, to a rim in the plane z = 0 whose radii alternate.
inline TriangleMesh Fan(int count, double height, double oddRadius = 1) {
    std::vector<KIVMathPoint> points{{0, 0, height}};
    std::vector<int> triangles;
    for (int i = 0; i < count; ++i) {
        const double radius = i % 2 == 0 ? 1 : oddRadius, angle = 2 * KIVPI * i / count;
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0);
        triangles.insert(triangles.end(), {0, 1 + i, 1 + (i + 1) % count});
    }
    return MakeMesh(points, triangles);
}

/// A regular 7 x 7 sheet of unit cells, without the listed ones; cell (i, j) is 7 j + i.
inline TriangleMesh Pierced(std::initializer_list<int> cellsDescending) {
    TriangleMesh mesh = Sheet(7, 7, 7, 7, 0);
    for (const int cell : cellsDescending)
        mesh.triangles.erase(mesh.triangles.begin() + 6 * cell, mesh.triangles.begin() + 6 * cell + 6);
    mesh.BuildNeighbours();
    return mesh;
}

/// Both meshes as one, the second moved aside.
inline TriangleMesh Beside(TriangleMesh mesh, const TriangleMesh& other) {
    const int offset = mesh.NbVertices();
    for (int vertex = 0; vertex < other.NbVertices(); ++vertex)
        mesh.AddPoint(other.Point(vertex) + KIVMathVector(9, 0, 0));
    for (const int vertex : other.triangles) mesh.triangles.push_back(offset + vertex);
    mesh.BuildNeighbours();
    return mesh;
}

inline TriangleMesh Oblique(const TriangleMesh& mesh) {
    const KIVMath3x3Matrix rotation = Random(5).Rotation();
    return Moved(mesh, [&](const KIVMathPoint& p) { return KIVMathPoint(3, -7, 2) + rotation * p.AsVector(); });
}

inline double AngleSum(Flattening& flat, int vertex) {
    double sum = 0;
    for (int corner = 0; corner < 3 * flat.mesh.NbTriangles(); ++corner)
        if (flat.mesh.triangles[corner] == vertex) sum += flat.Angle(corner);
    return sum;
}

} // namespace support
