#pragma once

#include "KIVIPolyMesh.h"

#include <cmath>

/// A caller's mesh whose positions are seen multiplied by a power of two, which changes no bit of their mantissas:
/// every sum, product, quotient and root of them is the same number times the power of two that it scales with.
/// Positions that are given back are divided by it. The caller's mesh is borrowed.
class KIVScaledPolyMesh final : public KIVIPolyMesh {
public:
    KIVScaledPolyMesh(KIVIPolyMesh& mesh, int exponent) : _mesh(mesh), _exponent(exponent) {}

    int Reserve(int nbVertices, int nbTriangles) override { return _mesh.Reserve(nbVertices, nbTriangles); }
    int AddVertex(const KIVMathPoint& position, int& index) override {
        return _mesh.AddVertex(Scaled(position, -_exponent), index);
    }
    int GetPosition(int vertex, KIVMathPoint& position) const override {
        const int code = _mesh.GetPosition(vertex, position);
        position = Scaled(position, _exponent);
        return code;
    }
    int SetPosition(int vertex, const KIVMathPoint& position) override {
        return _mesh.SetPosition(vertex, Scaled(position, -_exponent));
    }
    int RemoveVertex(int vertex) override { return _mesh.RemoveVertex(vertex); }
    int AddTriangle(const int vertices[3], int& index) override { return _mesh.AddTriangle(vertices, index); }
    int GetTriangle(int triangle, int vertices[3]) const override { return _mesh.GetTriangle(triangle, vertices); }
    int RemoveTriangle(int triangle, int removeUnusedVertices) override {
        return _mesh.RemoveTriangle(triangle, removeUnusedVertices);
    }
    int GetVertexTriangles(int vertex, std::span<const int>& triangles) const override {
        return _mesh.GetVertexTriangles(vertex, triangles);
    }
    int MergeVertices(int kept, int removed) override { return _mesh.MergeVertices(kept, removed); }
    int Compact() override { return _mesh.Compact(); }
    int GetVertexIterator(KIVIPolyMeshIterator*& iterator) const override { return _mesh.GetVertexIterator(iterator); }
    int GetTriangleIterator(KIVIPolyMeshIterator*& iterator) const override {
        return _mesh.GetTriangleIterator(iterator);
    }

    static KIVMathPoint Scaled(const KIVMathPoint& p, int exponent) {
        return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
    }

private:
    KIVIPolyMesh& _mesh;
    int _exponent;
};
