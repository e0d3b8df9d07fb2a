#pragma once

#include "KIVMathMeshParamSolver.h"
#include "KIVParamMesh.h"

#include <complex>
#include <span>
#include <vector>

/// Finds the (u, v) whose triangles have given angles in the least-squares sense, some vertices being held.
///
/// With the points as complex numbers, the residual of a triangle is (p1 - p0) - r exp(-i a0) (p2 - p0), where
/// r = sin a2 / sin a1. Call Init, then Run, once; both return 0, or a code after a report.
class KIVParamLSCMReconstruction {
public:
    KIVParamLSCMReconstruction(const KIVParamMesh& mesh, std::span<const double> angles, int level, double tolerance,
                               int debugLevel)
        : _mesh(mesh), _angles(angles), _tolerance(tolerance), _level(level), _debugLevel(debugLevel) {}

    /// Every connected part needs two held vertices. A vertex given twice takes its last position.
    int Init(std::span<const int> fixedVertices, KIVParamMesh::UVPoints fixedUV);
    int Run(std::span<KIVMathPoint2D> uv);

private:
    using Complex = std::complex<double>;

    bool IsEveryPartHeld() const;
    int ComputeTurns();
    int Reconstruct();
    int ReconstructFromDistantPair();
    void LayOutRows();
    void AddTriangle(int triangle);
    void AddCoupling(int vertex, int other, Complex factor);
    int Solve();
    std::vector<double> ComputeRightHandSide() const;
    void TraceSize() const;

    const KIVParamMesh& _mesh;
    std::span<const double> _angles;
    double _tolerance;
    int _level;
    int _debugLevel;
    std::vector<int> _fixedVertices;
    std::vector<bool> _isFixed;
    std::vector<Complex> _points;
    std::vector<Complex> _turns; // r exp(-i a0) of each triangle
    KIVMathMeshParamSolver _system;
};
