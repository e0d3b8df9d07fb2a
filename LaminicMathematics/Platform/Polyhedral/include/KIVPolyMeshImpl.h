#pragma once

#include "KIVIPolyMesh.h"

#include <array>

/// The library's own mesh. Vertices and triangles are numbered from 1 in order of addition, and an index is never
/// changed or used again, not even by Compact. An operation on an index that is not in the mesh returns 1.
///
/// Several threads may read one mesh while none changes it.
class KIV_EXPORT KIVPolyMeshImpl : public KIVIPolyMesh {
public:
    /// An empty mesh, which the caller releases. The arguments select nothing: positions are doubles, and vertices
    /// carry neither normals nor texture coordinates.
    static KIVPolyMeshImpl* New(int precision = 0, bool withNormals = false, bool withTextureCoordinates = false);

    int Reserve(int nbVertices, int nbTriangles) override;
    int AddVertex(const KIVMathPoint& position, int& index) override;
    int GetPosition(int vertex, KIVMathPoint& position) const override;
    int SetPosition(int vertex, const KIVMathPoint& position) override;
    int RemoveVertex(int vertex) override;
    int AddTriangle(const int vertices[3], int& index) override;
    int GetTriangle(int triangle, int vertices[3]) const override;
    int RemoveTriangle(int triangle, int removeUnusedVertices) override;
    int GetVertexTriangles(int vertex, std::span<const int>& triangles) const override;
    int MergeVertices(int kept, int removed) override;
    int Compact() override;
    int GetVertexIterator(KIVIPolyMeshIterator*& iterator) const override;
    int GetTriangleIterator(KIVIPolyMeshIterator*& iterator) const override;

protected:
    KIVPolyMeshImpl() = default;

private:
    struct Vertex {
        KIVMathPoint position;
        bool alive = false;
        std::vector<int> triangles;
    };
    struct Triangle {
        std::array<int, 3> vertices{};
        bool alive = false;
    };

    // Entry 0 of each is never alive.
    std::vector<Vertex> _vertices = std::vector<Vertex>(1);
    std::vector<Triangle> _triangles = std::vector<Triangle>(1);
};
