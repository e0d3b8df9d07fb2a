#pragma once

#include "KIVMathPoint.h"
#include "KIVPolyRefCounted.h"

#include <span>
#include <vector>

/// Walks the indices of the vertices or of the triangles of a mesh.
class KIV_EXPORT KIVIPolyMeshIterator : public KIVPolyRefCounted {
public:
    virtual void Begin() = 0;
    virtual bool IsAtEnd() const = 0;
    virtual void Next() = 0;
    virtual int Current() const = 0;
};

/// A triangle mesh addressed by vertex and triangle indices, which are never negative and which only Compact may
/// change.
///
/// KIVPolyMeshImpl::New makes one; a caller may also implement this interface over its own storage. Every operation
/// returns 0 on success. The mesh need not be manifold: an edge may have any number of triangles.
class KIV_EXPORT KIVIPolyMesh : public KIVPolyRefCounted {
public:
    /// A hint of the sizes to come.
    virtual int Reserve(int nbVertices, int nbTriangles) = 0;

    virtual int AddVertex(const KIVMathPoint& position, int& index) = 0;
    virtual int GetPosition(int vertex, KIVMathPoint& position) const = 0;
    virtual int SetPosition(int vertex, const KIVMathPoint& position) = 0;
    /// Fails while a triangle uses the vertex.
    virtual int RemoveVertex(int vertex) = 0;

    /// Keeps the order of the three vertices.
    virtual int AddTriangle(const int vertices[3], int& index) = 0;
    virtual int GetTriangle(int triangle, int vertices[3]) const = 0;
    /// With a non-zero flag, the vertices that the triangle leaves unused go too.
    virtual int RemoveTriangle(int triangle, int removeUnusedVertices) = 0;

    /// The triangles that use a vertex, each once, in any order. The view is valid until the mesh changes.
    virtual int GetVertexTriangles(int vertex, std::span<const int>& triangles) const = 0;

    /// The triangles that hold both vertices vanish; the others of `removed` use `kept` in its place and keep their
    /// indices. The vertex `removed` stays in the mesh, unused.
    virtual int MergeVertices(int kept, int removed) = 0;

    /// Gives back the memory that removals have left spare.
    virtual int Compact() = 0;

    /// The caller releases the iterator.
    virtual int GetVertexIterator(KIVIPolyMeshIterator*& iterator) const = 0;
    virtual int GetTriangleIterator(KIVIPolyMeshIterator*& iterator) const = 0;

    /// All that the iterators give, in their order.
    int ListVertices(std::vector<int>& vertices) const;
    int ListTriangles(std::vector<int>& triangles) const;
};
