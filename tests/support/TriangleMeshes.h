#pragma once

#include "KIVMathPoint.h"
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace support {

/// A triangle mesh as plain arrays. Vertices and triangles are numbered from 0.
struct TriangleMesh {
    std::vector<double> coordinates; ///< x, y, z of each vertex
    std::vector<int> triangles;      ///< three vertices for each triangle
    std::vector<int> neighbours;     ///< entry 3t + k: the triangle across the edge from corner k to k + 1, or -1

    int NbVertices() const { return static_cast<int>(coordinates.size() / 3); }
    int NbTriangles() const { return static_cast<int>(triangles.size() / 3); }

    KIVMathPoint Point(int vertex) const {
        return {coordinates[3 * vertex], coordinates[3 * vertex + 1], coordinates[3 * vertex + 2]};
    }
    /// The vertex at corner k, taken modulo 3, of a triangle.
    int Vertex(int triangle, int k) const { return triangles[3 * triangle + k % 3]; }

    void AddPoint(const KIVMathPoint& point) { coordinates.insert(coordinates.end(), {point.x, point.y, point.z}); }
    void AddTriangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }

    /// Fills `neighbours`, linking the triangles that share an edge whichever way they run along it.
    void BuildNeighbours() {
        std::vector<std::pair<std::pair<int, int>, int>> edges; // the two ends, and the corner that starts the edge
        for (int corner = 0; corner < 3 * NbTriangles(); ++corner)
            edges.emplace_back(std::minmax({triangles[corner], Vertex(corner / 3, corner + 1)}), corner);
        std::sort(edges.begin(), edges.end());
        neighbours.assign(triangles.size(), -1);
        for (std::size_t i = 1; i < edges.size(); ++i) {
            if (edges[i].first != edges[i - 1].first) continue;
            neighbours[edges[i].second] = edges[i - 1].second / 3;
            neighbours[edges[i - 1].second] = edges[i].second / 3;
        }
    }

    /// The vertices of all boundary edges, in increasing order.
    std::vector<int> BoundaryVertices() const {
        std::vector<int> vertices;
        for (int corner = 0; corner < 3 * NbTriangles(); ++corner)
            if (neighbours[corner] < 0)
                vertices.insert(vertices.end(), {triangles[corner], Vertex(corner / 3, corner + 1)});
        std::sort(vertices.begin(), vertices.end());
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        return vertices;
    }
};

inline TriangleMesh MakeMesh(const std::vector<KIVMathPoint>& points, std::vector<int> triangles) {
    TriangleMesh mesh;
    for (const KIVMathPoint& point : points) mesh.AddPoint(point);
    mesh.triangles = std::move(triangles);
    mesh.BuildNeighbours();
    return mesh;
}

/// The unit square cut into columns x rows cells of two triangles, counter-clockwise in (s, t), and carried into space
/// by surface(s, t). Node (i, j) is vertex j (columns + 1) + i.
///
/// Each node moves by up to `jitter` cells, which must stay below 0.25; a node of the border only slides along it. A
/// jittered grid also draws its diagonals at random.
template <class Surface>
TriangleMesh GridMesh(int columns, int rows, Surface surface, double jitter = 0.2, std::uint64_t seed = 1) {
    Random random(seed);
    const auto parameter = [&](int node, int cells) {
        return (node + (node > 0 && node < cells ? random.Uniform(-jitter, jitter) : 0)) / cells;
    };
    TriangleMesh mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const double s = parameter(i, columns), t = parameter(j, rows);
            mesh.AddPoint(surface(s, t));
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int a = j * (columns + 1) + i, b = a + 1, d = a + columns + 1, c = d + 1;
            const bool rising = jitter == 0 || random.Index(2) == 0;
            mesh.AddTriangle(a, b, rising ? c : d);
            mesh.AddTriangle(rising ? a : b, c, d);
        }
    mesh.BuildNeighbours();
    return mesh;
}

/// The rectangle [0, width] x [0, height] of the plane z = 0.
inline TriangleMesh Sheet(int columns, int rows, double width, double height, double jitter = 0.2) {
    const auto plane = [=](double s, double t) { return KIVMathPoint(width * s, height * t, 0); };
    return GridMesh(columns, rows, plane, jitter);
}

/// A four-sided cap of the unit sphere around (0, 0, 1), of 2 cells^2 triangles: the stereographic image of a square.
/// The middle of each side lies `polarAngle` from the pole.
inline TriangleMesh SphericalCap(int cells, double polarAngle = 1, double jitter = 0.2) {
    const double halfSide = std::tan(polarAngle / 2);
    const auto sphere = [=](double s, double t) {
        const double x = halfSide * (2 * s - 1), y = halfSide * (2 * t - 1), square = x * x + y * y;
        return KIVMathPoint(KIVMathVector(2 * x, 2 * y, 1 - square) / (1 + square));
    };
    return GridMesh(cells, cells, sphere, jitter);
}

/// The same triangles with each point replaced by move(point).
template <class Move>
TriangleMesh Moved(TriangleMesh mesh, Move move) {
    for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex) {
        const KIVMathPoint point = move(mesh.Point(vertex));
        for (int axis = 0; axis < 3; ++axis) mesh.coordinates[3 * vertex + axis] = point[axis];
    }
    return mesh;
}

/// The same surface with vertex v numbered newVertex[v] and triangle t numbered newTriangle[t].
inline TriangleMesh Renumbered(const TriangleMesh& mesh, const std::vector<int>& newVertex,
                               const std::vector<int>& newTriangle) {
    TriangleMesh result = mesh;
    for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex)
        std::copy_n(&mesh.coordinates[3 * vertex], 3, &result.coordinates[3 * newVertex[vertex]]);
    for (int triangle = 0; triangle < mesh.NbTriangles(); ++triangle)
        for (int k = 0; k < 3; ++k)
            result.triangles[3 * newTriangle[triangle] + k] = newVertex[mesh.Vertex(triangle, k)];
    result.BuildNeighbours();
    return result;
}

/// The same surface with its vertices and triangles numbered at random.
inline TriangleMesh Shuffled(const TriangleMesh& mesh, std::uint64_t seed = 1) {
    Random random(seed);
    const std::vector<int> newVertex = random.Permutation(mesh.NbVertices());
    return Renumbered(mesh, newVertex, random.Permutation(mesh.NbTriangles()));
}

} // namespace support
