// From the caller's positions and angles to the angle and ratio constraints of the flattening.
#include "KIVMathReport.h"
#include "KIVParamDbgFunctions.h"
#include "KIVParamImplementation.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>
#include <numeric>

using kiv::kFailure;

namespace {

constexpr std::string_view kInteriorVertex = " *** The setting of interior point is prohibited *** ";
// In radians, about 1.7e-4. A positioned triangle is flat when its largest angle comes this close
// to pi.
constexpr double kFlatTolerance = 0.01 * KIVDegreeToRadian;

// Adds the zero z that lets a plane vector be measured about the z axis with GetAngleTo.
KIVMathVector InSpace(const KIVMathVector2D& v) {
    return {v.x, v.y, 0};
}

} // namespace

// Builds the inverse of _FixVertices, from vertex to rank, with kNone for a vertex without
// position. It has to be current before the position checks, the neighbour search and the ratios
// read it.
void KIVParamImplementation::RankFixVertices() {
    _FixRanks.assign(_Mesh.GetNbVertices(), kNone);
    // Running backwards lets the first occurrence of a repeated vertex win: {7, 3, 7} gives rank 0
    // to vertex 7 and rank 1 to vertex 3.
    for (int rank = static_cast<int>(_FixVertices.size()) - 1; rank >= 0; --rank) _FixRanks[_FixVertices[rank]] = rank;
}

/// Fails when the three positions given to some triangle lie on a line.
int KIVParamImplementation::CheckPositionConstraints() const {
    if (_FixVertices.empty()) return 0;
    // Vertices without a position keep a default point here. It is never measured, because only
    // triangles with three ranked vertices are checked.
    std::vector<KIVMathPoint2D> uv(_Mesh.GetNbVertices());
    for (const int vertex : _FixVertices) uv[vertex] = _FixUV[_FixRanks[vertex]];
    std::vector<int> toCheck;
    for (int triangle = _Mesh.GetNbTriangles() - 1; triangle >= 0; --triangle)
        if (std::ranges::all_of(_Mesh.GetTriangles().subspan(3 * triangle, 3),
                                [&](int vertex) { return _FixRanks[vertex] != kNone; }))
            toCheck.push_back(triangle);

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " NbToCheck : " << toCheck.size() << '\n';
    int nbDegenerate = 0;
    for (const int triangle : toCheck) {
        std::array<double, 3> angles{};
        const bool measured = _Mesh.ComputeTriangleAngles(triangle, angles.data(), uv) == 0;
        // A triangle whose angles cannot be computed is given pi, so it counts as flat.
        const double largest = measured ? std::ranges::max(angles) : KIVPI;
        // With the tolerance of 0.01 degree, a largest angle of 179.9 degrees is accepted and one
        // of 179.995 is reported.
        if (KIVPI - largest > kFlatTolerance) continue;
        ++nbDegenerate;
        out << " Incomp uv constraints  MaxAngle = " << largest << ' ';
        _Mesh.DumpTriangle(triangle);
    }
    if (nbDegenerate == 0) return 0;
    if (_DebugLevel != 0) WriteSTL(_Mesh.GetPoints(), _Mesh.GetTriangles(), "BeforeRepair");
    out << " IncompConstraints detected : " << nbDegenerate << '\n';
    return kFailure;
}

// Looks for the sides without a neighbouring triangle among those that touch the vertex. Side k
// runs from corner k to the next corner, so the corner's own side leads to the next boundary
// vertex and the previous corner's side comes from the previous one.
int KIVParamImplementation::GetBoundaryNeighbours(int vertex, BoundaryNeighbours& neighbours) const {
    neighbours = {};
    int nbEdges = 0;
    for (const int corner : _Mesh.GetCornersOfVertex(vertex)) {
        if (_Mesh.GetNeighbour(corner) == kNone) {
            neighbours.next = _Mesh.GetVertex(KIVParamMesh::Next(corner));
            ++nbEdges;
        }
        if (_Mesh.GetNeighbour(KIVParamMesh::Previous(corner)) == kNone) {
            neighbours.previous = _Mesh.GetVertex(KIVParamMesh::Previous(corner));
            ++nbEdges;
        }
    }
    // An interior vertex has no border side, and one where two parts of the boundary touch has
    // four; neither has a single previous and next neighbour.
    if (nbEdges != 2 || neighbours.previous == kNone || neighbours.next == kNone)
        return KIV_REPORT(" *** vtx avec  NbTriBords != 2  *** ", kFailure);

    const int previousRank = _FixRanks[neighbours.previous], nextRank = _FixRanks[neighbours.next];
    neighbours.positioned = previousRank != kNone && nextRank != kNone;
    if (!neighbours.positioned && _DebugLevel != 0)
        KIVZMDOutput::GetOut() << " \t Nb Undefined bar 2D, Prev " << previousRank + 1 << ", next " << nextRank + 1
                               << '\n';
    return 0;
}

/// Where both neighbours of a positioned vertex are positioned, the positions decide its angle, unless the ratio
/// constraints are solved.
int KIVParamImplementation::Compute2DAnglesFromPositions() {
    if (_FixVertices.empty()) return 0;
    // Both arrays are indexed by rank in _FixVertices, so _FixValues must hold a value for each
    // positioned vertex. Starting from a copy keeps the user's angle wherever the positions cannot
    // decide.
    std::vector<double> angles = _FixValues, turns(_FixVertices.size());
    _AnglesFromPositions = true;
    for (std::size_t i = 0; i < _FixVertices.size(); ++i) {
        if (_Mesh.IsInterior(_FixVertices[i])) return KIV_REPORT(kInteriorVertex, kFailure);
        BoundaryNeighbours neighbours;
        if (const int code = GetBoundaryNeighbours(_FixVertices[i], neighbours)) return code;
        if (!neighbours.positioned) {
            // One vertex without two positioned neighbours is enough to rule out the method by
            // turns, which needs whole loops.
            _AnglesFromPositions = false;
            if (_DebugLevel != 0 && angles[i] > 0)
                KIVZMDOutput::GetOut()
                    << " ..... I wish you know what you're doing. I can't estimate user angle fo  Vtx " << i + 1
                    << ", user angle " << angles[i] * KIVRadianToDegree << '\n';
            continue;
        }
        const KIVMathVector2D arriving = _FixUV[i] - _FixUV[_FixRanks[neighbours.previous]];
        const KIVMathVector2D leaving = _FixUV[_FixRanks[neighbours.next]] - _FixUV[i];
        // This is the angle from the leaving edge to the reversed arriving edge, which is the
        // inner one when the positions run counter-clockwise. For (0, 0), (1, 0), (1, 1) it is pi
        // / 2 at the middle point.
        angles[i] = InSpace(leaving).GetAngleTo(InSpace(-arriving), {0, 0, 1});
        // The signed change of direction, positive to the left. In the same example it is pi / 2,
        // and pi minus the turn gives the inner angle again.
        turns[i] = std::atan2(arriving.Cross(leaving), arriving.Dot(leaving));
    }

    bool ambiguous = false;
    const std::vector<int>* longestLoop = _AnglesFromPositions ? GetLongestLoop(ambiguous) : nullptr;
    if (ambiguous) KIVZMDOutput::GetOut() << " ..... WWWW Compute2DAnglesFromPositions  Ambiguous \n";
    // From here on only _FixValues would change. _AnglesFromPositions has been updated already,
    // even when the ratios are solved.
    if (_SolveWithRatio) return 0;
    if (_AnglesFromPositions && !ambiguous && GetVersion() >= KIVZMDVersionLevel_ParamOpAngleCstsImprovedMngmt)
        SetAnglesFromTurns(turns, longestLoop);
    else
        _FixValues = std::move(angles);
    return 0;
}

/// The loop with the most vertices, which counts as the outer one; null unless there are several loops. That is
/// ambiguous when another has as many, or a larger perimeter, as around a finely cut hole.
const std::vector<int>* KIVParamImplementation::GetLongestLoop(bool& ambiguous) const {
    // Boundary ranks start at 1. The flag is only written when there is something to decide, so
    // the caller must initialise it to false.
    if (_Mesh.GetNbBoundaries() < 2) return nullptr;
    const std::vector<int>* longest = &_Mesh.GetNthBoundary(1);
    for (int rank = 2; rank <= _Mesh.GetNbBoundaries(); ++rank) {
        const std::vector<int>& loop = _Mesh.GetNthBoundary(rank);
        // Must come before the update of longest, or a new longest loop would be compared with
        // itself. A longer loop cancels an earlier tie: sizes 5, 5, 8 end up unambiguous here.
        if (loop.size() >= longest->size()) ambiguous = loop.size() == longest->size();
        if (loop.size() > longest->size()) longest = &loop;
    }
    // Compares addresses, not contents: both functions have to refer to the same stored loops.
    if (longest != &GetLoopOfLargestPerimeter()) ambiguous = true;
    return longest;
}

/// Every loop is positioned entirely or not at all. The turns of the outer one add up to 2 pi when the positions run
/// counter-clockwise, and those of each hole to the opposite, so the two must not be mixed.
void KIVParamImplementation::SetAnglesFromTurns(std::span<const double> turns, const std::vector<int>* longestLoop) {
    // Looking at the first vertex is enough, since a loop is never positioned in part.
    const bool onlyHoles = longestLoop && _FixRanks[longestLoop->front()] == kNone;
    // Minus the sum of the turns: about -2 pi for an outer loop that runs counter-clockwise.
    double clockwise = 0;
    if (longestLoop && !onlyHoles)
        for (const int vertex : *longestLoop) clockwise -= turns[_FixRanks[vertex]];
    else
        clockwise = -std::accumulate(turns.begin(), turns.end(), 0.0);

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " clockwiseSign : " << clockwise << '\n';
    if (onlyHoles) {
        out << " ..... WWWW Internal boundary constraint \n";
        // Holes turn the other way round, so their sum has to change sign before it tells the
        // orientation of the mesh.
        clockwise = -clockwise;
    }
    out << (clockwise < 0 ? " lCounter_clockwiseAngle used \n" : " lclockwiseAngle used \n");
    // Both orientations give the angle on the mesh side. A counter-clockwise square turns by pi /
    // 2 at each vertex and gets pi - pi / 2; a clockwise one turns by -pi / 2 and gets pi + (-pi /
    // 2), the same pi / 2.
    for (std::size_t i = 0; i < turns.size(); ++i) _FixValues[i] = clockwise < 0 ? KIVPI - turns[i] : KIVPI + turns[i];
}

int KIVParamImplementation::BuildAngleConstraints() {
    const std::size_t nbOffered = _FixValues.size() + _AngleValueList.size();
    if (nbOffered == 0) return 0;
    std::vector<bool> isConstrained(_Mesh.GetNbVertices());
    // An angle of 0 or less means no constraint and does not mark the vertex. A vertex already
    // constrained is refused even when its new angle is 0, because that test comes first.
    const auto add = [&](std::span<const int> vertices, std::span<const double> angles) {
        for (std::size_t i = 0; i < angles.size(); ++i) {
            if (_Mesh.IsInterior(vertices[i])) return KIV_REPORT(kInteriorVertex, kFailure);
            if (isConstrained[vertices[i]]) return KIV_REPORT(" *** Multi-constraints around vtx .*** ", kFailure);
            if (angles[i] <= 0) continue;
            isConstrained[vertices[i]] = true;
            _AngleCstVertex.push_back(vertices[i]);
            _AngleTargets.push_back(angles[i]);
        }
        return 0;
    };
    // Positioned vertices go first, so a listed angle on a vertex that already has one from its
    // position is the one that fails.
    if (add(_FixVertices, _FixValues) != 0 || add(_AngleVtxList, _AngleValueList) != 0) return kFailure;
    if (_DebugLevel != 0)
        KIVZMDOutput::GetOut() << "..... Perte Surestimation _NbAngleCsts : " << nbOffered - _AngleCstVertex.size()
                               << '\n';
    return 0;
}

// Needs the ranks of RankFixVertices. A vertex without a usable ratio is skipped and does not make
// the build fail.
int KIVParamImplementation::BuildRatioConstraints() {
    if (_FixVertices.empty()) return 0;
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    std::vector<bool> isConstrained(_Mesh.GetNbVertices());
    for (const int vertex : _FixVertices) {
        if (isConstrained[vertex]) return KIV_REPORT(" *** Multi-RatioConstraints around vtx .*** ", kFailure);
        const std::optional<double> rate = ComputeVertexRatio(vertex, _SolveWithRatio);
        if (!rate) continue;
        isConstrained[vertex] = true;
        _RatioCstVertex.push_back(vertex);
        _RatioRates.push_back(*rate);
        if (_DebugLevel >= 3)
            out << " ratio Vtx : " << vertex << ", Rate : " << *rate << " exp_Rate " << std::exp(*rate) << '\n';
    }
    if (_DebugLevel != 0)
        out << "..... Perte Surestimation _NbRatioCsts : " << _FixVertices.size() - _RatioCstVertex.size() << '\n';
    return 0;
}

/// log(length to the previous boundary vertex / length to the next) at a positioned vertex. An edge to a neighbour that
/// has no position is measured in space when `useThreeD` is set, and otherwise leaves the vertex without a ratio.
std::optional<double> KIVParamImplementation::ComputeVertexRatio(int vertex, bool useThreeD) const {
    BoundaryNeighbours neighbours;
    if (GetBoundaryNeighbours(vertex, neighbours) != 0 || !(neighbours.positioned || useThreeD)) return std::nullopt;
    // Lengths stay squared to avoid the roots; the factor 0.5 on the logarithm below makes up for
    // it.
    const auto squareLength = [&](int other) {
        if (_FixRanks[other] != kNone) return (_FixUV[_FixRanks[other]] - _FixUV[_FixRanks[vertex]]).SquareNorm();
        if (_DebugLevel != 0) KIVZMDOutput::GetOut() << " on prend la barre 3d \n";
        return _Mesh.GetPoint(vertex).SquareDistanceTo(_Mesh.GetPoint(other));
    };
    const double previous = squareLength(neighbours.previous), next = squareLength(neighbours.next);
    // The order of the tests keeps a tiny next out of the division. Squared lengths 4 and 1 give
    // 0.5 * log(4) = log(2), about 0.693, which is directly comparable with the sum of
    // RatioAroundVertex.
    if (next >= _DivisionTol && previous / next >= _DivisionTol) return 0.5 * std::log(previous / next);
    KIV_REPORT(next < _DivisionTol ? " *** Null Egde *** " : " *** small rate Egde *** ", kFailure);
    return std::nullopt;
}
