#include "KIVMeshCleaner.h"

#include "KIVMathBox.h"
#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVMeshCleanerVertexClusterToKeep.h"
#include "KIVSortUnique.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace {

/// Three vertices for each triangle. False when one cannot be read.
bool ReadCorners(const KIVIPolyMesh& mesh, const std::vector<int>& triangles, std::vector<int>& corners) {
    corners.resize(3 * triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k)
        if (mesh.GetTriangle(triangles[k], &corners[3 * k]) != 0) return false;
    return true;
}

/// The highest power of its lengths that a Run forms: normals are squares, and their norms, the shape energies and the
/// orientation tests are made of fourth powers. Relocating, the pull of the planes on the kept vertex is made of fifth
/// powers, and flipping, the test of the angle between two triangles of eighth powers.
int HighestPower(bool flips, bool relocates) {
    return flips ? 8 : relocates ? 5 : 4;
}

/// A triangle is judged through the norm of its normal, a fourth power of its edges.
constexpr int kEdgePower = 4;

/// The fourth power of a length of the caller's, in the frame. Where the caller's units carry it, it is scaled by the
/// exact power of two: a power of a scaled length can differ from it in the last bit.
double FourthPowerInFrame(double length, int exponent) {
    const double callers = std::pow(length, 4.0);
    if (std::isnormal(callers) || callers == 0) return std::ldexp(callers, 4 * exponent);
    return std::pow(std::ldexp(length, exponent), 4.0);
}

} // namespace

KIVSurfMeshCleaner* KIVSurfMeshCleaner::Create(KIVIPolyMesh* mesh) {
    try {
        return new KIVMeshCleaner(mesh);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

KIVMeshCleaner::KIVMeshCleaner(KIVIPolyMesh* mesh)
    : _mesh(mesh), _debugLevel(KIVMathDebug::GetSwitch("KIVImplicit_DebugLevel")) {
    _topologyStatus = BuildTopology();
}

void KIVMeshCleaner::SetMinimumEdgeLength(double length) {
    _minimumEdgeLength = length;
    _isLengthSet = true;
    _isLengthRefused = length < 0 && length != kUnsetLength;
}

int KIVMeshCleaner::Run(double tolerance, bool compact) {
    if (!_mesh) return KIV_REPORT_NULL(kiv::kFailure);
    if (!std::isfinite(tolerance)) return KIV_REPORT(" Invalid tolerance ", kBadArgument);
    if (_isLengthRefused) return KIV_REPORT(" Invalid minimum edge length ", kBadArgument);
    if (_topologyStatus != 0) return _topologyStatus; // a partial topology knows no border, and would eat it
    int exponent;
    if (const int code = ChooseFrame(tolerance, exponent)) return code;

    _validator.reset();
    if (!EnterFrame(exponent)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVIPolyMesh* const callers = std::exchange(_mesh, _frame ? _frame.get() : _mesh);
    _validator.reset(new (std::nothrow) KIVPolyBarCollapseOper(_mesh));
    if (_validator) {
        _validator->SetCheckNormals(false);
        _validator->SetMinimumEdgeLength(_frameEdgeLength);
    } else {
        KIV_REPORT_NULL(kiv::kNullInput);
    }

    int code = Clean(tolerance);
    if (code == 0 && compact) code = CompactMesh();
    _mesh = callers;
    return code;
}

int KIVMeshCleaner::BuildTopology() {
    if (!_mesh) return KIV_REPORT_NULL(kiv::kFailure);
    std::vector<int> triangles, corners;
    if (_mesh->ListTriangles(triangles) != 0) return KIV_REPORT_NULL(kCannotWalk);
    if (!ReadCorners(*_mesh, triangles, corners)) return KIV_REPORT("Bad Triangle", kBadTriangle);

    _topology = KIVMeshTopology(corners);
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        switch (_topology.AddTriangle(triangles[k], std::span(corners).subspan(3 * k).first<3>())) {
        case KIVMeshTopology::Fit::kAdded: break;
        case KIVMeshTopology::Fit::kThirdTriangle: return KIV_REPORT("No Manifold", kMeshFailure);
        case KIVMeshTopology::Fit::kSameWay: return KIV_REPORT("Not Oriented", kMeshFailure);
        }
    }
    _topology.BuildBoundarySet();
    return 0;
}

// The triangles of a corner that is not finite would pass every test of a collapse, and so would those of a mesh whose
// powers leave the range of double: a cube of edge 1e151 vanished, and a vertex at 1e308 was moved as if flat. Every
// length that the passes form, of an edge or of a move, is below the reach, twice the largest extent along an axis; a
// mesh of one point forms only exact zeros. Beyond the range, the passes work in the frame where that extent is between
// 1 and 2, which needs no square to be found; it must carry the coordinates, every edge and the square of the
// tolerance. A position that cannot be read is left to the passes.
int KIVMeshCleaner::ChooseFrame(double tolerance, int& exponent) const {
    exponent = 0;
    KIVMathBox box;
    double largest = 0;
    KIVMathPoint position;
    for (int slot = 0; slot < _topology.NbSlots(); ++slot) {
        if (!ReadPosition(_topology.GetVertex(slot), position)) continue;
        if (!position.IsFinite()) return KIV_REPORT("FAILED", kMeshFailure);
        box.AddInside(position);
        largest = std::max({largest, std::abs(position.x), std::abs(position.y), std::abs(position.z)});
    }
    const KIVMathVector extent = box.GetExtent();
    const double longest = std::max({extent.x, extent.y, extent.z});
    if (longest == 0 || std::isnormal(std::pow(2 * longest, HighestPower(!_conservative, _optimalPositioning))))
        return 0;

    if (std::isfinite(longest)) {
        exponent = -std::ilogb(longest);
        const double frameTolerance = std::ldexp(tolerance, exponent);
        const bool carriesTolerance =
            tolerance < kMinTolerance || frameTolerance * frameTolerance >= std::numeric_limits<double>::min();
        if (std::isfinite(std::ldexp(largest, exponent)) && carriesTolerance && HasEdgesInRange(exponent)) return 0;
    }
    exponent = 0;
    return KIV_REPORT(" Mesh beyond the range of double ", kBadArgument);
}

bool KIVMeshCleaner::HasEdgesInRange(int exponent) const {
    KIVMathPoint first, second;
    for (int edge = 0; edge < _topology.NbEdges(); ++edge) {
        const Key ends = _topology.GetEdge(edge).key;
        if (ends.first == kNone || !ReadPosition(ends.first, first) || !ReadPosition(ends.second, second)) continue;
        const KIVMathVector side = first - second;
        const double length = std::ldexp(std::max({std::abs(side.x), std::abs(side.y), std::abs(side.z)}), exponent);
        if (length > 0 && !std::isnormal(std::pow(length, kEdgePower))) return false;
    }
    return true;
}

// With the exponent 0, every length is the caller's to the bit. False when memory runs out.
bool KIVMeshCleaner::EnterFrame(int exponent) {
    constexpr double kUnsetFlipEnergyFloor = 1e-20;
    _frameExponent = exponent;
    _frame.reset(exponent == 0 ? nullptr : new (std::nothrow) KIVScaledPolyMesh(*_mesh, exponent));
    if (exponent != 0 && !_frame) return false;
    _frameEdgeLength = std::ldexp(_minimumEdgeLength, exponent);
    _flipEnergyFloor = _isLengthSet ? FourthPowerInFrame(_minimumEdgeLength * 0.01, exponent)
                                    : std::ldexp(kUnsetFlipEnergyFloor, 4 * exponent);
    _relocationWeight = 0.5 * FourthPowerInFrame(_minimumEdgeLength, exponent);
    return true;
}

int KIVMeshCleaner::Clean(double tolerance) {
    if (_conservative) return CollapsePass(Criterion::Distance, tolerance);
    if (const int code = FlipUntilStable()) return code;
    if (const int code = CollapsePass(Criterion::Distance, tolerance)) return code;
    if (const int code = CollapsePass(Criterion::Area, 2 * tolerance)) return code;
    return FlipUntilStable();
}

int KIVMeshCleaner::CompactMesh() {
    if (const int code = RemoveUnusedVertices()) return code;
    if (_mesh->Compact() != 0) return KIV_REPORT("FAILED", kMeshFailure);
    _topologyStatus = BuildTopology(); // a caller's mesh may have been renumbered
    return _topologyStatus;
}

int KIVMeshCleaner::RemoveUnusedVertices() {
    std::vector<int> triangles, used, vertices;
    if (_mesh->ListTriangles(triangles) != 0) return KIV_REPORT("FAILED", kCannotWalk);
    if (!ReadCorners(*_mesh, triangles, used)) return KIV_REPORT("FAILED", kBadTriangle);
    if (_mesh->ListVertices(vertices) != 0) return KIV_REPORT("FAILED", kCannotWalk);
    kiv::SortUnique(used);
    kiv::SortUnique(vertices);
    for (const int vertex : vertices)
        if (!std::ranges::binary_search(used, vertex)) _mesh->RemoveVertex(vertex);
    return 0;
}

bool KIVMeshCleaner::IsKept(int vertex) const {
    return _topology.IsOnBoundary(vertex) || _frozen.contains(vertex) ||
           (_clusters && _clusters->IsLastOfCluster(vertex));
}

bool KIVMeshCleaner::ReadPoints(KIVMeshFacet& facet) const {
    for (int k = 0; k < 3; ++k)
        if (!ReadPosition(facet.vertices[k], facet.points[k])) return false;
    return true;
}

bool KIVMeshCleaner::ReadFacet(int triangle, KIVMeshFacet& facet) const {
    return _mesh->GetTriangle(triangle, facet.vertices.data()) == 0 && ReadPoints(facet);
}

int KIVMeshCleaner::GetOppositeVertices(const Edge& edge, int& a, int& b) const {
    a = b = kNone;
    for (int side = 0; side < 2; ++side) {
        if (edge.triangles[side] == kNone) continue;
        int vertices[3];
        if (_mesh->GetTriangle(edge.triangles[side], vertices) != 0) return KIV_REPORT("FAILED", kCannotWalk);
        for (const int vertex : vertices)
            if (vertex != edge.key.first && vertex != edge.key.second) (side == 0 ? a : b) = vertex;
    }
    return 0;
}

int KIVMeshCleaner::ReplaceTriangle(int edge, int oldTriangle, int newTriangle) {
    if (oldTriangle < 0 || newTriangle < 0) return KIV_REPORT("FAILED", kiv::kFailure);
    if (edge == kNone) return kiv::kFailure;
    TrianglePair& triangles = _topology.GetTriangles(edge);
    const auto found = std::ranges::find(triangles, oldTriangle);
    if (found == triangles.end()) return kiv::kFailure;
    *found = newTriangle;
    return 0;
}
