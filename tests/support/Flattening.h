#pragma once

#include "Errors.h"
#include "KIVMathPoint2D.h"
#include "KIVParamOperator.h"
#include "KIVRef.h"
#include "TriangleMeshes.h"

#include <array>
#include <vector>

namespace support {

/// A mesh with a parameterization operator on it, and measures of the result.
struct Flattening {
    static constexpr int kNoConfiguration = 0;

    explicit Flattening(TriangleMesh input, int version = KIVZMDVersionLevel_Newest, int level = 3)
        : mesh(std::move(input)), op(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(),
                                     mesh.NbTriangles(), mesh.NbVertices(), Configuration(version).Get(), level) {}

    static KIVRef<KIVSoftwareConfiguration> Configuration(int version) {
        if (version == kNoConfiguration) return {};
        return KIVRef<KIVSoftwareConfiguration>::Adopt(new KIVSoftwareConfiguration(version));
    }

    /// Gives each vertex the position place(its point), without an angle.
    template <class Place>
    int Position(const std::vector<int>& vertices, Place place) {
        KIVRawCollint list(vertices);
        KIVRawColldouble uv, angles(std::vector<double>(vertices.size()));
        for (const int vertex : vertices)
            for (int axis = 0; axis < 2; ++axis) uv.Append(place(mesh.Point(vertex))[axis]);
        return op.SetConstrainedUV(&list, &uv, &angles);
    }

    KIVMathPoint2D UV(int vertex) {
        KIVMathPoint2D uv;
        op.GetUVforVertex(vertex, uv.x, uv.y);
        return uv;
    }
    KIVMathPoint2D UV(int triangle, int k) { return UV(mesh.Vertex(triangle, k)); }

    std::array<double, 4> Limits() {
        std::array<double, 4> limits{};
        op.GetUVLimits(limits.data());
        return limits;
    }

    /// The angle at corner 3t + k, negative in a clockwise triangle.
    double Angle(int corner) {
        const int t = corner / 3;
        const KIVMathVector2D next = UV(t, corner + 1) - UV(t, corner), previous = UV(t, corner + 2) - UV(t, corner);
        return std::atan2(next.Cross(previous), next.Dot(previous));
    }

    /// Flat to original, for the edge from a corner to the next.
    double LengthRatio(int corner) {
        const int a = mesh.triangles[corner], b = mesh.Vertex(corner / 3, corner + 1);
        return UV(a).DistanceTo(UV(b)) / mesh.Point(a).DistanceTo(mesh.Point(b));
    }

    /// The largest relative error of an edge, against its length in space times the scale.
    double LengthError(double scale = 1) {
        double worst = 0;
        for (int corner = 0; corner < 3 * mesh.NbTriangles(); ++corner)
            worst = Worst(worst, std::abs(LengthRatio(corner) / scale - 1));
        return worst;
    }

    /// The largest distance of a vertex from place(its point).
    template <class Place>
    double DistanceFrom(Place place) {
        double worst = 0;
        for (int vertex = 0; vertex < mesh.NbVertices(); ++vertex)
            worst = Worst(worst, UV(vertex).DistanceTo(place(mesh.Point(vertex))));
        return worst;
    }

    /// The number of triangles that are not counter-clockwise.
    int CountFolds() {
        int count = 0;
        for (int triangle = 0; triangle < mesh.NbTriangles(); ++triangle) count += !(Angle(3 * triangle) > 0);
        return count;
    }

    /// Also true when the operator cannot tell.
    bool Overlaps() {
        unsigned char found = false;
        return op.CheckOverlap(KIVParamOperator::InnerAndBoundaryOverlap, found, nullptr, nullptr) != 0 || found;
    }

    TriangleMesh mesh;
    KIVParamOperator op;
};

/// Part of a cylinder of radius 1 around the z axis. Its facets are flat, so it unrolls exactly.
inline TriangleMesh CylinderStrip(int columns, int rows, double angle, double height) {
    const auto cylinder = [=](double s, double t) {
        return KIVMathPoint(std::cos(angle * s), std::sin(angle * s), height * t);
    };
    return GridMesh(columns, rows, cylinder, 0);
}

} // namespace support
