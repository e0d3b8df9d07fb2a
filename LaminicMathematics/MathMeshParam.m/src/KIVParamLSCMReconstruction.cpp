#include "KIVParamLSCMReconstruction.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <algorithm>
#include <array>
#include <utility>

using kiv::kFailure;

namespace {

constexpr int kMaxSolves = 20;
constexpr double kMaxRoundingError = 1e-6; // relative to the size of the solution

/// Of the three points in the residual of a triangle.
std::array<std::complex<double>, 3> Factors(std::complex<double> turn) {
    return {turn - 1.0, 1.0, -turn};
}

int FarthestVertex(const KIVParamMesh& mesh, int from) {
    int farthest = from;
    for (int vertex = 0; vertex < mesh.GetNbVertices(); ++vertex)
        if (mesh.GetLength(from, vertex) > mesh.GetLength(from, farthest)) farthest = vertex;
    return farthest;
}

} // namespace

int KIVParamLSCMReconstruction::Init(std::span<const int> fixedVertices, KIVParamMesh::UVPoints fixedUV) {
    if (fixedVertices.size() < 2 || fixedUV.size() != fixedVertices.size())
        return KIV_REPORT(" invalid internal input", kFailure);
    _fixedVertices.assign(fixedVertices.begin(), fixedVertices.end());
    _isFixed.assign(_mesh.GetNbVertices(), false);
    _points.assign(_mesh.GetNbVertices(), 0);
    for (std::size_t i = 0; i < fixedVertices.size(); ++i) {
        _isFixed[fixedVertices[i]] = true;
        _points[fixedVertices[i]] = {fixedUV[i].x, fixedUV[i].y};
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
    if (const int code = ComputeTurns()) return code;
    int code = Reconstruct();
    if (code != 0 && _fixedVertices.size() == 2) code = ReconstructFromDistantPair();
    if (code != 0) return code;
    for (std::size_t i = 0; i < uv.size(); ++i) uv[i] = {_points[i].real(), _points[i].imag()};
    return 0;
}

int KIVParamLSCMReconstruction::Reconstruct() {
    LayOutRows();
    for (int triangle = 0; triangle < _mesh.GetNbTriangles(); ++triangle) AddTriangle(triangle);
    if (_debugLevel != 0) TraceSize();
    return Solve();
}

/// The ends of a very short edge cannot hold a mesh. Since the angles decide its shape, any other pair gives the same
/// result once that is moved, turned and scaled onto the two positions.
int KIVParamLSCMReconstruction::ReconstructFromDistantPair() {
    KIV_REPORT(" Solving again with two distant fixed vertices ", 0);
    const int a = _fixedVertices[0], b = _fixedVertices[1];
    const Complex wantedA = _points[a], wantedB = _points[b];
    const int first = FarthestVertex(_mesh, a), second = FarthestVertex(_mesh, first);
    if (const int code = Init(std::array{first, second}, std::array{KIVMathPoint2D(0, 0), KIVMathPoint2D(1, 0)}))
        return code;
    if (const int code = Reconstruct()) return code;

    const Complex origin = _points[a], side = _points[b] - origin;
    if (std::abs(side) < _tolerance) return KIV_REPORT("division par 0 ", kFailure);
    for (Complex& point : _points) point = wantedA + (point - origin) / side * (wantedB - wantedA);
    _points[b] = wantedB;
    return 0;
}

int KIVParamLSCMReconstruction::ComputeTurns() {
    for (int corner = 0; corner < _mesh.GetNbCorners(); corner += 3) {
        const double* angle = &_angles[corner];
        if (_tolerance > std::abs(std::sin(angle[1]))) return KIV_REPORT("division par 0 ", kFailure);
        _turns.push_back(std::sin(angle[2]) / std::sin(angle[1]) * std::polar(1.0, -angle[0]));
    }
    return 0;
}

void KIVParamLSCMReconstruction::LayOutRows() {
    _system = {};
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

void KIVParamLSCMReconstruction::AddTriangle(int triangle) {
    const std::array<Complex, 3> factors = Factors(_turns[triangle]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            AddCoupling(_mesh.GetVertex(3 * triangle + i), _mesh.GetVertex(3 * triangle + j),
                        std::conj(factors[i]) * factors[j]);
}

/// Adds factor * (the other point) to the normal equations of a vertex.
void KIVParamLSCMReconstruction::AddCoupling(int vertex, int other, Complex factor) {
    if (other > vertex || _isFixed[vertex] || _isFixed[other]) return;
    const int row = 2 * vertex, column = 2 * other;
    _system.At(row, column) += factor.real();
    _system.At(row + 1, column + 1) += factor.real();
    if (other == vertex) return;
    _system.At(row, column + 1) -= factor.imag();
    _system.At(row + 1, column) += factor.imag();
}

/// Held by the two ends of one edge, the normal equations are so ill-conditioned that rounding bends a long or finely
/// cut mesh by whole percents. Solving again for what is left of the residuals removes that, for as long as it gains.
int KIVParamLSCMReconstruction::Solve() {
    double size = 0; // of the last move
    for (int pass = 0; pass < kMaxSolves; ++pass) {
        std::vector<double> move = ComputeRightHandSide();
        if (const int code = _system.Solve(move.data())) return code;
        const double previousSize =
            std::exchange(size, std::sqrt(kiv::Dot(move.data(), move.data(), std::ssize(move))));
        if (pass > 0 && size >= previousSize / 2) break;
        for (std::size_t i = 0; i < _points.size(); ++i) _points[i] += Complex(move[2 * i], move[2 * i + 1]);
    }
    double squareNorm = 0;
    for (const Complex& point : _points) squareNorm += std::norm(point);
    return size <= kMaxRoundingError * std::sqrt(squareNorm) ? 0 : KIV_REPORT(" Solver failed ", kFailure);
}

/// That of the move from the current points to the solution: u at 2i and v at 2i + 1.
std::vector<double> KIVParamLSCMReconstruction::ComputeRightHandSide() const {
    std::vector<double> values(2 * _points.size());
    for (int triangle = 0; triangle < _mesh.GetNbTriangles(); ++triangle) {
        const std::span<const int> vertices = _mesh.GetTriangles().subspan(3 * triangle, 3);
        const auto side = [&](int k) { return _points[vertices[k]] - _points[vertices[0]]; };
        const Complex residual = side(1) - _turns[triangle] * side(2);
        const std::array<Complex, 3> factors = Factors(_turns[triangle]);
        for (int k = 0; k < 3; ++k) {
            if (_isFixed[vertices[k]]) continue;
            const Complex slope = std::conj(factors[k]) * residual;
            values[2 * vertices[k]] -= slope.real();
            values[2 * vertices[k] + 1] -= slope.imag();
        }
    }
    return values;
}

void KIVParamLSCMReconstruction::TraceSize() const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (_level >= 3) out << " Nb Fixed vtx : " << std::count(_isFixed.begin(), _isFixed.end(), true) << '\n';
    out << (_level >= 3 ? " +++ nbOfCoeff RZO : " : " +++ nbOfCoeff off : ") << _system.GetNbCoefficients() << '\n';
}
