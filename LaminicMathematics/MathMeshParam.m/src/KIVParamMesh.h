#pragma once

#include "KIVMathBox.h"
#include "KIVMathPoint2D.h"
#include "KIVParamMeshBoundaries.h"
#include "KIVRawColl.h"
#include "KIVTolerance.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

/// The mesh on which a parameterization runs: the caller's three arrays, borrowed, and the topology derived from them.
///
/// Corner 3t + k is vertex k of triangle t; its edge runs to the next corner. Arrays of angles are indexed by corner,
/// arrays of (u, v) by vertex. Operations that return an int return 0, or 1 after a report.
class KIVParamMesh {
public:
    using UVPoints = std::span<const KIVMathPoint2D>;
    static constexpr int kNone = -1; ///< the neighbour across a boundary edge

    static int Next(int corner) { return corner % 3 == 2 ? corner - 2 : corner + 1; }
    static int Previous(int corner) { return corner % 3 == 0 ? corner + 2 : corner - 1; }

    /// Once only. Refuses a vertex index out of range and a coordinate that is not finite, staying empty.
    int SetMesh(const int* triangles, const int* neighbours, const double* coordinates, int nbTriangles,
                int nbVertices);

    bool IsEmpty() const { return _triangles.empty(); }
    int GetNbVertices() const { return static_cast<int>(_isInterior.size()); }
    int GetNbTriangles() const { return GetNbCorners() / 3; }
    int GetNbCorners() const { return static_cast<int>(_triangles.size()); }
    /// Exact on a mesh that passes both validations.
    int GetNbInteriorVertices() const { return _nbInteriorVertices; }

    // Topology

    std::span<const int> GetTriangles() const { return _triangles; }
    int GetVertex(int corner) const { return _triangles[corner]; }
    /// The triangle across the edge of a corner.
    int GetNeighbour(int corner) const { return _neighbours[corner]; }
    std::span<const int> GetNeighbours(int triangle) const { return _neighbours.subspan(3 * triangle, 3); }
    bool HasVertex(int vertex) const { return vertex >= 0 && vertex < GetNbVertices(); }
    bool IsInterior(int vertex) const { return _isInterior[vertex]; }
    /// The corner of a triangle at a vertex, or kNone.
    int FindCorner(int triangle, int vertex) const;
    /// In increasing order.
    std::span<const int> GetCornersOfVertex(int vertex) const {
        return {_corners.data() + _cornerStarts[vertex], _corners.data() + _cornerStarts[vertex + 1]};
    }
    /// Replaces the list by the other vertices of the triangles of a vertex, in increasing order.
    void GetAdjacentVertices(int vertex, std::vector<int>& adjacent) const;
    /// Numbers the connected parts from 0, giving the part of each triangle. The neighbours must be valid.
    std::vector<int> GetPartOfTriangles(int& nbParts) const;

    /// The number of boundary loops, or -1 when they cannot be walked. They are retrieved on first use.
    int GetNbBoundaries() const;
    /// The vertices of loop 1 to GetNbBoundaries(), from the lowest, in the direction of the triangles' edges.
    const std::vector<int>& GetNthBoundary(int rank) const { return GetBoundaries().GetLoops().at(rank - 1); }

    // Geometry

    KIVMathPoint GetPoint(int vertex) const {
        return {_coordinates[3 * vertex], _coordinates[3 * vertex + 1], _coordinates[3 * vertex + 2]};
    }
    std::vector<KIVMathPoint> GetPoints() const;
    const KIVMathBox& GetBox() const { return _box; }
    double GetLength(int vertexA, int vertexB) const { return GetPoint(vertexA).DistanceTo(GetPoint(vertexB)); }
    double GetOppositeEdgeLength(int corner) const {
        return GetLength(GetVertex(Next(corner)), GetVertex(Previous(corner)));
    }
    /// The point Pa + a (Pb - Pa) + b (Pc - Pa) of a triangle.
    KIVMathPoint EvalXYZ(int triangle, double a, double b) const;

    double GetTriangleArea3D(int triangle) const;
    /// Negative for a clockwise triangle.
    double GetTriangleArea2D(int triangle, UVPoints uv) const;
    double GetArea3D() const;
    /// Folded triangles add their area too.
    double GetArea2D(UVPoints uv) const;

    /// The three angles of a triangle, in `uv` when it is given, else in space. Fails on a degenerate triangle.
    int ComputeTriangleAngles(int triangle, double* angles, UVPoints uv = {}) const;
    /// The same for every triangle; from the first failure on, the angles are 0.
    int ComputeAngles(std::vector<double>& angles, UVPoints uv = {}) const;
    double GetSumOfAngles(int vertex, std::span<const double> angles) const;

    // Checks

    /// True when the triangles or their neighbour table are NOT usable. A mixed orientation is only traced.
    bool ValidateTriangles(bool acceptInternalBoundaries) const;
    /// True when the triangles of some vertex do NOT form one fan. Call it once the triangles have passed.
    bool ValidateVertices() const;

    /// Looks for interior vertices whose angles do not make one turn. Without a list it stops at the first.
    int CheckInnerOverlapping(std::span<const double> uvAngles, bool& found, KIVRawCollint* vertices) const;
    /// Looks for boundary loops that cross themselves, listing the four ends of each pair of crossing edges. Without a
    /// list it stops at the first. Loops are not tested against each other.
    void CheckBoundaryOverlapping(UVPoints uv, bool& found, KIVRawCollint* vertices) const;

    void Dump() const;
    void DumpTriangle(int triangle) const;

private:
    void ListCorners();
    void MarkVertices();
    const KIVParamMeshBoundaries& GetBoundaries() const;
    std::array<KIVMathPoint, 3> GetTrianglePoints(int triangle, UVPoints uv = {}) const;

    double _tolerance = KIVGetDefaultTolerance().GetEpsilon();
    std::span<const int> _triangles;
    std::span<const int> _neighbours;
    const double* _coordinates = nullptr;
    KIVMathBox _box;
    std::vector<int> _cornerStarts; // where the corners of each vertex start in _corners
    std::vector<int> _corners;
    std::vector<bool> _isInterior;
    int _nbInteriorVertices = 0;
    mutable std::optional<KIVParamMeshBoundaries> _boundaries;
};
