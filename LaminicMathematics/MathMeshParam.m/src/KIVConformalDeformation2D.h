#pragma once

#include "KIVMathMeshParamSolver.h"
#include "KIVParamMesh.h"

#include <span>
#include <vector>

/// Moves some vertices of a flat mesh to given positions, and the others so as to keep the cotangent Laplacian of its
/// shape. When that folds the mesh, it tries once more from the shape scaled to the area in space, with weights divided
/// by the areas of the triangles. Operations that return an int return 0, or a code after a report.
class KIVConformalDeformation2D {
public:
    /// The angles are those of the starting shape.
    KIVConformalDeformation2D(const KIVParamMesh& mesh, std::span<const double> angles, int debugLevel)
        : _mesh(mesh), _angles(angles), _debugLevel(debugLevel) {}

    /// Once only. `uv` holds the starting shape and receives the result. At least one vertex must be free.
    int Run(std::span<const int> fixedVertices, KIVParamMesh::UVPoints fixedUV, std::span<KIVMathPoint2D> uv);

    /// Whether the result still folds, which is no failure.
    bool IsTwisted() const { return _twisted; }

private:
    int NumberUnknowns(std::span<const int> fixedVertices);
    KIVMathMeshParamSolver BuildProfile() const;
    int Deform(bool withAreas, KIVParamMesh::UVPoints fixedUV, std::span<KIVMathPoint2D> uv);
    int ComputeCotanWeights(bool withAreas);
    int BuildSystemAndSolve(KIVParamMesh::UVPoints fixedUV, std::span<KIVMathPoint2D> uv) const;
    void ScaleToArea3D(std::span<KIVMathPoint2D> uv) const;

    const KIVParamMesh& _mesh;
    std::span<const double> _angles;
    int _debugLevel;
    std::vector<double> _weights; // of the edge that faces each corner
    std::vector<int> _numbering;  // the unknown of a free vertex; -1 - its place in the list for a fixed one
    bool _twisted = false;
};
