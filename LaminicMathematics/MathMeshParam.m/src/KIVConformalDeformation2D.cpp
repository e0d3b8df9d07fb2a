/*
 * Solves a sparse linear system for the free vertices of a flat mesh while the fixed ones take
 * prescribed positions. Run numbers the vertices, then Deform computes the weights, solves and
 * checks the result for folds. If it folds, the starting shape is restored and rescaled, and
 * Deform runs again with weights divided by area. The numbering is shared by the matrix layout,
 * the assembly and the copying back, so it must come first.
 */
#include "KIVConformalDeformation2D.h"

#include "KIVMathReport.h"
#include "KIVParamDbgFunctions.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>
#include <limits>

using kiv::kFailure;

namespace {

// The smallest normal double: as a threshold it stops zero and subnormal divisors, and no others
// of positive sign.
constexpr double kSmallestDivisor = std::numeric_limits<double>::min();

} // namespace

int KIVConformalDeformation2D::Run(std::span<const int> fixedVertices, KIVParamMesh::UVPoints fixedUV,
                                   std::span<KIVMathPoint2D> uv) {
    const std::vector<KIVMathPoint2D> start(uv.begin(), uv.end());
    if (const int code = NumberUnknowns(fixedVertices)) return code;
    if (const int code = Deform(false, fixedUV, uv)) return code;
    if (!_twisted) return 0;

    if (_debugLevel > 1) WriteSTL(LiftToSpace(uv), _mesh.GetTriangles(), "SolveByDef_Twisted");
    // The first attempt has overwritten uv, which the assembly reads as the starting shape.
    // Uniform scaling keeps the angles, so `_angles` stays valid for the second attempt.
    std::ranges::copy(start, uv.begin());
    ScaleToArea3D(uv);
    if (_debugLevel > 1) WriteSTL(LiftToSpace(uv), _mesh.GetTriangles(), "Init_afterScale");
    return Deform(true, fixedUV, uv);
}

// Fixed vertices get -1, -2, ... in list order, free ones 0, 1, ... in vertex order. With five
// vertices and the list {3, 1} the numbering becomes {0, -2, 1, -1, 2}. A vertex listed twice is a
// failure, as is a mesh without a free vertex.
int KIVConformalDeformation2D::NumberUnknowns(std::span<const int> fixedVertices) {
    _numbering.assign(_mesh.GetNbVertices(), 0);
    int nbFixed = 0, nbUnknowns = 0;
    for (const int vertex : fixedVertices) {
        if (_numbering[vertex] < 0) return KIV_REPORT(" Line!=NbUnknowVtx ", kFailure);
        _numbering[vertex] = -++nbFixed;
    }
    for (int& number : _numbering)
        if (number == 0) number = nbUnknowns++;
    return nbUnknowns > 0 ? 0 : KIV_REPORT_NULL(kFailure);
}

// Free vertices are numbered in vertex order, so the rows appended here match their unknowns.
// Columns follow the order of `adjacent`, which must therefore be increasing, as AddRow requires.
KIVMathMeshParamSolver KIVConformalDeformation2D::BuildProfile() const {
    KIVMathMeshParamSolver system;
    std::vector<int> adjacent, columns;
    for (int vertex = 0; vertex < _mesh.GetNbVertices(); ++vertex) {
        if (_numbering[vertex] < 0) continue;
        _mesh.GetAdjacentVertices(vertex, adjacent);
        columns.clear();
        for (const int other : adjacent)
            if (other < vertex && _numbering[other] >= 0) columns.push_back(_numbering[other]);
        system.AddRow(columns);
    }
    return system;
}

int KIVConformalDeformation2D::Deform(bool withAreas, KIVParamMesh::UVPoints fixedUV, std::span<KIVMathPoint2D> uv) {
    if (const int code = ComputeCotanWeights(withAreas)) return code;
    if (const int code = BuildSystemAndSolve(fixedUV, uv)) return code;
    // A triangle squashed flat, whose angles cannot be measured, counts as a fold.
    std::vector<double> angles;
    // The overlap test needs the angles, so it is skipped when they cannot be computed. Either
    // failure sets the flag instead of returning a code.
    if (_mesh.ComputeAngles(angles, uv) != 0 || _mesh.CheckInnerOverlapping(angles, _twisted, nullptr) != 0)
        _twisted = true;
    return 0;
}

int KIVConformalDeformation2D::ComputeCotanWeights(bool withAreas) {
    _weights.resize(_angles.size());
    for (int triangle = 0; triangle < _mesh.GetNbTriangles(); ++triangle) {
        const double area = withAreas ? _mesh.GetTriangleArea3D(triangle) : 1;
        if (area < kSmallestDivisor) KIVZMDOutput::GetOut() << " area = 0 detected; \n";
        for (int corner = 3 * triangle; corner < 3 * triangle + 3; ++corner) {
            const double sine = std::sin(_angles[corner]);
            if (std::abs(sine) < kSmallestDivisor) return KIV_REPORT(" *** Division by 0 *** ", kFailure);
            // An angle of 60 degrees weighs 0.577, one of 120 degrees -0.577; an area of 2 halves
            // them. A triangle without area gets weight 0 rather than an infinite one.
            _weights[corner] = area < kSmallestDivisor ? 0 : std::cos(_angles[corner]) / sine / area;
        }
    }
    return 0;
}

/// At each free vertex i, the weighted sum over its edges of (x_i - x_j) - (uv_i - uv_j) is zero.
int KIVConformalDeformation2D::BuildSystemAndSolve(KIVParamMesh::UVPoints fixedUV, std::span<KIVMathPoint2D> uv) const {
    KIVMathMeshParamSolver system = BuildProfile();
    std::vector<double> u(system.GetSize()), v(system.GetSize());
    const auto prescribed = [&](int number) { return fixedUV[-1 - number]; };
    const auto addHalfEdge = [&](int vertex, int other, double weight) {
        const int row = _numbering[vertex], column = _numbering[other];
        if (row < 0) return;
        system.At(row, row) += weight;
        // Only the lower triangle is stored; the call with the vertices swapped handles the
        // mirrored coefficient.
        if (column >= 0 && column < row) system.At(row, column) -= weight;
        // A fixed neighbour is known, so it moves to the right-hand side. If it goes to (2, 0) and
        // the vertex started one unit to its left, `known` is (1, 0), and this edge alone would
        // put the vertex there.
        const KIVMathPoint2D known = (column < 0 ? prescribed(column) : KIVMathPoint2D()) + (uv[vertex] - uv[other]);
        u[row] += weight * known.x;
        v[row] += weight * known.y;
    };
    for (int corner = 0; corner < _mesh.GetNbCorners(); ++corner) {
        const int a = _mesh.GetVertex(KIVParamMesh::Next(corner)), b = _mesh.GetVertex(KIVParamMesh::Previous(corner));
        addHalfEdge(a, b, _weights[corner]);
        addHalfEdge(b, a, _weights[corner]);
    }

    if (_debugLevel != 0) KIVZMDOutput::GetOut() << " +++ nbOfCoeff RZO : " << system.GetNbCoefficients() << '\n';
    if (const int code = system.MultiSolve(std::array{u.data(), v.data()})) return code;
    // Writing waits until here because the assembly reads the starting shape from the same array.
    for (int vertex = 0; vertex < _mesh.GetNbVertices(); ++vertex) {
        const int number = _numbering[vertex];
        uv[vertex] = number < 0 ? prescribed(number) : KIVMathPoint2D(u[number], v[number]);
    }
    return 0;
}

void KIVConformalDeformation2D::ScaleToArea3D(std::span<KIVMathPoint2D> uv) const {
    const double area2D = _mesh.GetArea2D(uv), area3D = _mesh.GetArea3D();
    // A flat area of 1 and an area in space of 4 give a scale of 2.
    const double scale = std::sqrt(area3D / std::max(area2D, kSmallestDivisor));
    KIVZMDOutput::GetOut() << " A2D : " << area2D << " A3D : " << area3D << "\n h : " << scale << '\n';
    for (KIVMathPoint2D& point : uv) point = {point.x * scale, point.y * scale};
}
