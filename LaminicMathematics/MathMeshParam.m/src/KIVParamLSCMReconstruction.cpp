#include "KIVParamLSCMReconstruction.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>

using kiv::kFailure;

int KIVParamLSCMReconstruction::Init(std::span<const int> fixedVertices, KIVParamMesh::UVPoints fixedUV) {
    if (fixedVertices.size() < 2 || fixedUV.size() != fixedVertices.size())
        return KIV_REPORT(" invalid internal input", kFailure);
    _isFixed.assign(_mesh.GetNbVertices(), false);
    _rightHandSide.assign(2 * _isFixed.size(), 0);
    for (std::size_t i = 0; i < fixedVertices.size(); ++i) {
        const int vertex = fixedVertices[i];
        _isFixed[vertex] = true;
        _rightHandSide[2 * vertex] = fixedUV[i].x;
        _rightHandSide[2 * vertex + 1] = fixedUV[i].y;
    }
    return IsEveryPartHeld() ? 0 : KIV_REPORT(" A connected part has fewer than two fixed vertices ", kFailure);
}

// The pivots cannot tell: those of a loose part are rounding errors, and sound ones are small too.
bool KIVParamLSCMReconstruction::IsEveryPartHeld() const {
    int nbParts = 0;
    const std::vector<int> parts = _mesh.GetPartOfTriangles(nbParts);
    std::vector<int> nbHeld(nbParts);
    for (int vertex = 0; vertex < _mesh.GetNbVertices(); ++vertex)
        if (_isFixed[vertex]) ++nbHeld[parts[_mesh.GetCornersOfVertex(vertex).front() / 3]];
    return std::ranges::min(nbHeld) >= 2;
}

int KIVParamLSCMReconstruction::Run(std::span<KIVMathPoint2D> uv) {
    LayOutRows();
    for (int triangle = 0; triangle < _mesh.GetNbTriangles(); ++triangle)
        if (const int code = AddTriangle(triangle)) return code;
    if (_debugLevel != 0) TraceSize();
    if (const int code = _system.Solve(_rightHandSide.data())) return code;
    for (std::size_t i = 0; i < uv.size(); ++i) uv[i] = {_rightHandSide[2 * i], _rightHandSide[2 * i + 1]};
    return 0;
}

void KIVParamLSCMReconstruction::LayOutRows() {
    std::vector<int> adjacent, columns;
    for (int vertex = 0; vertex < _mesh.GetNbVertices(); ++vertex) {
        _mesh.GetAdjacentVertices(vertex, adjacent);
        columns.clear();
        for (const int other : adjacent)
            if (other < vertex && !_isFixed[vertex] && !_isFixed[other])
                columns.insert(columns.end(), {2 * other, 2 * other + 1});
        for (const int row : {2 * vertex, 2 * vertex + 1}) {
            _system.AddRow(columns);
            if (_isFixed[vertex]) _system.At(row, row) = 1;
        }
    }
}

int KIVParamLSCMReconstruction::AddTriangle(int triangle) {
    const double* angle = &_angles[3 * triangle];
    if (_tolerance > std::abs(std::sin(angle[1]))) return KIV_REPORT("division par 0 ", kFailure);
    const std::complex<double> turn = std::sin(angle[2]) / std::sin(angle[1]) * std::polar(1.0, -angle[0]);
    const std::array<std::complex<double>, 3> factors{turn - 1.0, 1.0, -turn}; // of the three points in the residual
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            AddCoupling(_mesh.GetVertex(3 * triangle + i), _mesh.GetVertex(3 * triangle + j),
                        std::conj(factors[i]) * factors[j]);
    return 0;
}

/// Adds factor * (the other point) to the normal equations of a vertex.
void KIVParamLSCMReconstruction::AddCoupling(int vertex, int other, std::complex<double> factor) {
    const int row = 2 * vertex, column = 2 * other;
    if (_isFixed[vertex]) return;
    if (_isFixed[other]) {
        const std::complex<double> known = factor * std::complex(_rightHandSide[column], _rightHandSide[column + 1]);
        _rightHandSide[row] -= known.real();
        _rightHandSide[row + 1] -= known.imag();
        return;
    }
    if (other <= vertex) {
        _system.At(row, column) += factor.real();
        _system.At(row + 1, column + 1) += factor.real();
    }
    if (other < vertex) {
        _system.At(row, column + 1) -= factor.imag();
        _system.At(row + 1, column) += factor.imag();
    }
}

void KIVParamLSCMReconstruction::TraceSize() const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_level >= 3) out << " Nb Fixed vtx : " << std::count(_isFixed.begin(), _isFixed.end(), true) << '\n';
    out << (_level >= 3 ? " +++ nbOfCoeff RZO : " : " +++ nbOfCoeff off : ") << _system.GetNbCoefficients() << '\n';
}
