#pragma once

#include "KIVParamMesh.h"
#include "KIVParamUVBox.h"

#include <functional>
#include <queue>
#include <span>
#include <vector>

/// Lays the triangles out one after the other from their angles, without solving a system.
///
/// The mesh is split into blocks of about 100 triangles. Each is unfolded from one triangle, then moved, turned and
/// scaled onto two of its vertices that an earlier block has placed. Operations that return an int return 0, or 1 after
/// a report.
class KIVParamBlocReconstruction {
public:
    KIVParamBlocReconstruction(const KIVParamMesh& mesh, std::span<const double> angles, double tolerance)
        : _mesh(mesh), _angles(angles), _tolerance(tolerance) {}

    /// Once only, on a connected mesh. The layout fills `limits` when they are given; else its diagonal is that of the
    /// box of the mesh. `uvLimits` receives its box, with a margin.
    int Run(const double* limits, std::span<KIVMathPoint2D> uv, KIVParamUVBox& uvLimits);

private:
    /// A vertex of the current block, and where an earlier block had placed it.
    struct Junction {
        int vertex;
        KIVMathPoint2D position;
    };

    int SplitInBlocks(int size);
    /// Grows a block breadth-first. Its triangles come back in the order in which they joined.
    std::vector<int> FindOneBlock(int seed, int size, int block);
    int FindNextSeed(int lastTriangle);
    /// Hands the triangles to a neighbouring block; false when there is none.
    bool MergeIntoNeighbour(std::span<const int> triangles);
    bool IsUnassigned(int triangle) const { return triangle != KIVParamMesh::kNone && _blockOfTriangle[triangle] == 0; }

    int BuildBlock(int block);
    void PlaceVertex(int vertex, const KIVMathPoint2D& position, int block);
    int PlaceTriangle(int corner, int block);
    int ProjectTriangle(int triangle, int block);
    int AlignOnJunctions();
    void FitInto(const double* limits, KIVParamUVBox& uvLimits);

    const KIVParamMesh& _mesh;
    std::span<const double> _angles;
    double _tolerance;
    std::span<KIVMathPoint2D> _uv;
    std::vector<int> _blockOfTriangle; // from 1; 0 while unassigned, negated once unfolded
    std::vector<int> _firstTriangles;  // the lowest of each block
    std::priority_queue<int, std::vector<int>, std::greater<>> _bordering; // neighbours of assigned triangles
    std::vector<int> _blockOfVertex;                                       // the block that placed it last, or 0
    std::vector<int> _placedVertices;                                      // by the current block
    std::vector<Junction> _junctions;
};
