#include "KIVMeshCleaner.h"

#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "KIVMeshCleanerVertexClusterToKeep.h"
#include "KIVSortUnique.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

/// Three vertices for each triangle. False when one cannot be read.
bool ReadCorners(const KIVIPolyMesh& mesh, const std::vector<int>& triangles, std::vector<int>& corners) {
    corners.resize(3 * triangles.size());
    for (std::size_t k = 0; k < triangles.size(); ++k)
        if (mesh.GetTriangle(triangles[k], &corners[3 * k]) != 0) return false;
    return true;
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
    _flipEnergyFloor = std::pow(length * 0.01, 4.0);
    _isLengthRefused = length < 0 && length != kUnsetLength;
}

int KIVMeshCleaner::Run(double tolerance, bool compact) {
    if (!_mesh) return KIV_REPORT_NULL(kiv::kFailure);
    if (!std::isfinite(tolerance)) return KIV_REPORT(" Invalid tolerance ", kBadArgument);
    if (_isLengthRefused) return KIV_REPORT(" Invalid minimum edge length ", kBadArgument);
    if (_topologyStatus != 0) return _topologyStatus; // a partial topology knows no border, and would eat it
    if (!HasFinitePositions()) return KIV_REPORT("FAILED", kMeshFailure);

    _validator.reset(new (std::nothrow) KIVPolyBarCollapseOper(_mesh));
    if (_validator) {
        _validator->SetCheckNormals(false);
        _validator->SetMinimumEdgeLength(_minimumEdgeLength);
    } else {
        KIV_REPORT_NULL(kiv::kNullInput);
    }

    if (const int code = Clean(tolerance)) return code;
    return compact ? CompactMesh() : 0;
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

// The triangles of any other would pass every test of a collapse. One that cannot be read is left to the passes.
bool KIVMeshCleaner::HasFinitePositions() const {
    KIVMathPoint position;
    for (int slot = 0; slot < _topology.NbSlots(); ++slot)
        if (ReadPosition(_topology.GetVertex(slot), position) && !position.IsFinite()) return false;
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
