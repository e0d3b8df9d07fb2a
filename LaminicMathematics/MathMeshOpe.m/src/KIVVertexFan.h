#pragma once

#include "KIVMathPoint.h"

#include <array>
#include <vector>

/// A triangle as read from the mesh.
struct KIVMeshFacet {
    std::array<int, 3> vertices;
    std::array<KIVMathPoint, 3> points;

    /// Not normalised: its norm is twice the area.
    KIVMathVector TriangleNormal() const { return (points[1] - points[0]).Cross(points[2] - points[0]); }
    bool Holds(int vertex) const { return vertices[0] == vertex || vertices[1] == vertex || vertices[2] == vertex; }
};

/// The triangles around a vertex, read once to judge its moves onto each of its neighbours.
class KIVVertexFan {
public:
    /// A neighbour and its position.
    struct Target {
        int vertex;
        KIVMathPoint point;
    };

    void Reset(int vertex, const KIVMathPoint& point);
    /// False when the triangle does not hold the vertex.
    bool Add(const KIVMeshFacet& facet);

    /// Whether the deviation, the largest distance from the target to the planes of the fan, is below the tolerance.
    bool DistanceCriterion(const Target& target, double tolerance, double& deviation) const;
    /// Whether the cost, factor times twice the area saved less the volume swept, is positive.
    bool AreaCriterion(const Target& target, double factor, double& cost) const;
    /// False when the move turns a triangle over. To flatten one passes.
    bool KeepsOrientation(const Target& target) const;

private:
    struct Blade {
        KIVMeshFacet facet;
        int corner; // of the fan's vertex
        KIVMathVector normal;
        double norm;

        KIVMathVector NormalAfterMove(const KIVMathPoint& to) const;
    };

    int _vertex = -1;
    KIVMathPoint _point;
    std::vector<Blade> _blades;
};
