/*
 * Cuts the triangle mesh into connected blocks, unfolds each one in a frame of its own and joins
 * it to what is already laid out. Blocks must be built in the order of their numbers, because each
 * later one is aligned on positions left in `_uv` by its predecessors. The sign in
 * `_blockOfTriangle` tells unfolded triangles from waiting ones, and `_blockOfVertex` tells which
 * vertices the current block has placed. The complete layout is finally turned towards a small box
 * and scaled.
 */
#include "KIVParamBlocReconstruction.h"

#include "InertialAxis.h"
#include "KIVMathReport.h"

#include <algorithm>

using kiv::kFailure;

namespace {

constexpr int kNone = KIVParamMesh::kNone;
constexpr int kBlockSize = 100;
// With blocks of 100 the threshold is 100 / 50 = 2, so only a block of a single triangle is
// merged.
constexpr int kSmallBlockDivisor = 50; // a block below this fraction of the full size joins a neighbour
constexpr double kLimitsMargin = 0.001;

KIVMathVector2D Turned(const KIVMathVector2D& v, double cosine, double sine) {
    return {cosine * v.x - sine * v.y, sine * v.x + cosine * v.y};
}

} // namespace

int KIVParamBlocReconstruction::Run(const double* limits, std::span<KIVMathPoint2D> uv, KIVParamUVBox& uvLimits) {
    if (_mesh.IsEmpty()) return KIV_REPORT(" KIVParamBlocReconstruction::Run Invalid input data ", kFailure);
    _uv = uv;
    _blockOfVertex.assign(_mesh.GetNbVertices(), 0);
    if (const int code = SplitInBlocks(kBlockSize)) return code;
    for (int block = 1; block <= std::ssize(_firstTriangles); ++block)
        if (const int code = BuildBlock(block)) return code;
    Rotate2DPointsToInertialAxisBis(_uv, _mesh.GetTriangles(), false);
    FitInto(limits, uvLimits);
    return 0;
}

int KIVParamBlocReconstruction::SplitInBlocks(int size) {
    _blockOfTriangle.assign(_mesh.GetNbTriangles(), 0);
    for (int seed = 0; seed != kNone;) {
        // The number comes from the count of blocks kept so far, so the number of a merged block
        // is used again by the next one.
        const std::vector<int> triangles = FindOneBlock(seed, size, static_cast<int>(_firstTriangles.size()) + 1);
        // A small block is enclosed by earlier ones, so merging it at once does not affect the later ones.
        if (std::ssize(triangles) >= size / kSmallBlockDivisor || !MergeIntoNeighbour(triangles))
            _firstTriangles.push_back(std::ranges::min(triangles));
        seed = FindNextSeed(triangles.back());
    }
    // Seeds are reached through neighbours, so a separate piece of the mesh keeps the number 0.
    if (std::ranges::count(_blockOfTriangle, 0) > 0) return KIV_REPORT(" The mesh is not connected ", kFailure);
    return 0;
}

std::vector<int> KIVParamBlocReconstruction::FindOneBlock(int seed, int size, int block) {
    std::vector<int> triangles{seed};
    _blockOfTriangle[seed] = block;
    // The vector is both queue and result, and it is indexed because push_back may reallocate it.
    // Once the block is full the loop still visits the remaining triangles, to collect their
    // unassigned neighbours as later seeds.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (const int neighbour : _mesh.GetNeighbours(triangles[i])) {
            if (!IsUnassigned(neighbour)) continue;
            if (std::ssize(triangles) < size) {
                _blockOfTriangle[neighbour] = block;
                triangles.push_back(neighbour);
            } else {
                _bordering.push(neighbour);
            }
        }
    }
    return triangles;
}

// Prefers to go on next to the last triangle, else takes the lowest waiting one. Queue entries may
// be repeated or assigned meanwhile; they are dropped when they reach the top.
int KIVParamBlocReconstruction::FindNextSeed(int lastTriangle) {
    for (const int neighbour : _mesh.GetNeighbours(lastTriangle))
        if (IsUnassigned(neighbour)) return neighbour;
    while (!_bordering.empty() && !IsUnassigned(_bordering.top())) _bordering.pop();
    return _bordering.empty() ? kNone : _bordering.top();
}

bool KIVParamBlocReconstruction::MergeIntoNeighbour(std::span<const int> triangles) {
    for (const int triangle : triangles) {
        for (const int neighbour : _mesh.GetNeighbours(triangle)) {
            if (neighbour == kNone || _blockOfTriangle[neighbour] == _blockOfTriangle[triangle]) continue;
            // Never 0: a block stops growing below its full size only when no unassigned neighbour
            // is left.
            const int target = _blockOfTriangle[neighbour];
            for (const int moved : triangles) _blockOfTriangle[moved] = target;
            _firstTriangles[target - 1] = std::min(_firstTriangles[target - 1], std::ranges::min(triangles));
            return true;
        }
    }
    return false;
}

int KIVParamBlocReconstruction::BuildBlock(int block) {
    _junctions.clear();
    _placedVertices.clear();
    const int first = _firstTriangles[block - 1];
    // The first edge gets length 1, an arbitrary scale that the alignment corrects. The first
    // block meets no placed vertex, so it keeps this frame.
    PlaceVertex(_mesh.GetVertex(3 * first), {0, 0}, block);
    PlaceVertex(_mesh.GetVertex(3 * first + 1), {1, 0}, block);
    if (PlaceTriangle(3 * first + 2, block) != 0) return KIV_REPORT("PlaceTriangle ", kFailure);

    std::vector<int> unfolded{first};
    _blockOfTriangle[first] = -block;
    for (std::size_t i = 0; i < unfolded.size(); ++i) {
        for (const int neighbour : _mesh.GetNeighbours(unfolded[i])) {
            if (neighbour == kNone || _blockOfTriangle[neighbour] != block) continue;
            if (ProjectTriangle(neighbour, block) != 0) return KIV_REPORT("ProjectTriangle ", kFailure);
            _blockOfTriangle[neighbour] = -block;
            unfolded.push_back(neighbour);
        }
    }
    return _junctions.size() == 2 ? AlignOnJunctions() : 0;
}

void KIVParamBlocReconstruction::PlaceVertex(int vertex, const KIVMathPoint2D& position, int block) {
    // The old position must be saved before the next line overwrites it. Other vertices shared
    // with earlier blocks simply take their place in the current one.
    if (_blockOfVertex[vertex] != 0 && _junctions.size() < 2) _junctions.push_back({vertex, _uv[vertex]});
    _uv[vertex] = position;
    _blockOfVertex[vertex] = block;
    _placedVertices.push_back(vertex);
}

/// Places the vertex of a corner from the two others of its triangle, by the law of sines.
int KIVParamBlocReconstruction::PlaceTriangle(int corner, int block) {
    const int cornerA = KIVParamMesh::Next(corner), cornerB = KIVParamMesh::Previous(corner);
    const double sine = std::sin(_angles[corner]);
    if (_tolerance > std::abs(sine)) return KIV_REPORT("division par 0 ", kFailure);
    const KIVMathPoint2D a = _uv[_mesh.GetVertex(cornerA)], b = _uv[_mesh.GetVertex(cornerB)];
    // With 90 degrees at a = (0, 0) and 45 at b = (1, 0), the side turns to (0, 1) and the ratio
    // of sines is 1, so the vertex lands on (0, 1). Turning counter-clockwise puts it to the left
    // of the edge from a to b.
    const KIVMathVector2D side = Turned(b - a, std::cos(_angles[cornerA]), std::sin(_angles[cornerA]));
    PlaceVertex(_mesh.GetVertex(corner), a + std::sin(_angles[cornerB]) / sine * side, block);
    return 0;
}

/// Completes a triangle that shares an edge with the unfolded part of its block.
int KIVParamBlocReconstruction::ProjectTriangle(int triangle, int block) {
    // Two vertices at least are in place, so at most one is missing. None is missing when the
    // unfolding closes around a vertex; the triangle then needs nothing.
    for (int corner = 3 * triangle; corner < 3 * triangle + 3; ++corner)
        if (_blockOfVertex[_mesh.GetVertex(corner)] != block) return PlaceTriangle(corner, block);
    return 0;
}

int KIVParamBlocReconstruction::AlignOnJunctions() {
    // A copy, because the loop below also moves this vertex.
    const KIVMathPoint2D origin = _uv[_junctions[0].vertex];
    const KIVMathVector2D from = _uv[_junctions[1].vertex] - origin,
                          to = _junctions[1].position - _junctions[0].position;
    if (_tolerance > from.Norm() || _tolerance > to.SquareNorm()) return KIV_REPORT("division par 0 ", kFailure);
    // The cosine and sine of the turn, times the scale.
    const double cosine = from.Dot(to) / from.SquareNorm(), sine = from.Cross(to) / from.SquareNorm();
    for (const int vertex : _placedVertices)
        _uv[vertex] = _junctions[0].position + Turned(_uv[vertex] - origin, cosine, sine);
    return 0;
}

void KIVParamBlocReconstruction::FitInto(const double* limits, KIVParamUVBox& uvLimits) {
    KIVParamUVBox box = KIVParamUVBox::Around(_uv);
    // Stretching onto limits needs both sides of the box, uniform scaling only its diagonal. A
    // layout that is too small is left unscaled, `uvLimits` is not written, and Run still returns
    // 0.
    if (_tolerance > (limits ? box.ShortSide() : box.Extent().Norm())) {
        KIV_REPORT("division par 0 ", 0);
        return;
    }
    if (limits)
        box.StretchOnto(KIVParamUVBox::FromLimits(limits), _uv);
    else
        box.Scale(_mesh.GetBox().GetExtent().Norm() / box.Extent().Norm(), _uv);
    // Comes after the fit, so the margin widens the box without moving the points.
    box.Inflate({kLimitsMargin, kLimitsMargin});
    uvLimits = box;
}
