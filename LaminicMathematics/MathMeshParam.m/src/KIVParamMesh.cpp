/*
 * Takes in a triangle mesh and answers questions on its topology, lengths, areas and angles.
 * SetMesh comes first: it checks the input, then builds the table of corners by vertex and the
 * interior flags that later queries read. Boundary loops are worked out when first asked for and
 * then kept. Areas and angles get their points from one helper, which picks positions in space or
 * in (u, v), so both cases share the same formulas.
 */
#include "KIVParamMesh.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using kiv::kFailure;

// Members are assigned only after the checks pass, so a refused call can be repeated with other
// data.
int KIVParamMesh::SetMesh(const int* triangles, const int* neighbours, const double* coordinates, int nbTriangles,
                          int nbVertices) {
    if (!IsEmpty()) return KIV_REPORT("Mesh is already done ", kFailure);
    if (!triangles || !neighbours || !coordinates) return KIV_REPORT_NULL(kFailure);
    // Widened before multiplying, so that a large triangle count does not overflow an int.
    const std::ptrdiff_t nbCorners = std::ptrdiff_t{3} * nbTriangles;
    const auto isVertex = [=](int vertex) { return vertex >= 0 && vertex < nbVertices; };
    // The counts are tested first: the short circuit keeps a negative count from forming a range.
    if (nbVertices < 3 || nbTriangles < 1 || !std::all_of(triangles, triangles + nbCorners, isVertex) ||
        !kiv::AllFinite(coordinates, std::ptrdiff_t{3} * nbVertices))
        return KIV_REPORT(" Invalid input data ", kFailure);

    _triangles = {triangles, triangles + nbCorners};
    _neighbours = {neighbours, neighbours + nbCorners};
    _coordinates = coordinates;
    // The size of this list is what GetNbVertices returns, so it must be set before ListCorners
    // and MarkVertices run. Vertices start as interior until a boundary edge is found.
    _isInterior.assign(nbVertices, true);
    _boundaries.reset();
    for (int vertex = 0; vertex < nbVertices; ++vertex) _box.AddInside(GetPoint(vertex));
    ListCorners();
    MarkVertices();
    return 0;
}

// A counting sort of the corners by vertex. Counts go one slot late so that the running sum turns
// them into starts: triangles (0,1,2) and (0,2,3) give starts 0, 2, 3, 5, 6 and corners 0, 3, 1,
// 2, 4, 5.
void KIVParamMesh::ListCorners() {
    _cornerStarts.assign(GetNbVertices() + 1, 0);
    for (const int vertex : _triangles) ++_cornerStarts[vertex + 1];
    std::partial_sum(_cornerStarts.begin(), _cornerStarts.end(), _cornerStarts.begin());
    // A copy serves as write positions, because the starts themselves must survive the filling.
    std::vector<int> ends = _cornerStarts;
    _corners.resize(GetNbCorners());
    for (int corner = 0; corner < GetNbCorners(); ++corner) _corners[ends[GetVertex(corner)]++] = corner;
}

// Both ends of a boundary edge are marked, but the count drops by one per edge: a closed loop has
// as many edges as vertices. A square cut into two triangles has 4 such edges, hence 4 - 4 = 0
// interior vertices.
void KIVParamMesh::MarkVertices() {
    _nbInteriorVertices = GetNbVertices();
    for (int corner = 0; corner < GetNbCorners(); ++corner) {
        if (GetNeighbour(corner) != kNone) continue;
        _isInterior[GetVertex(corner)] = _isInterior[GetVertex(Next(corner))] = false;
        --_nbInteriorVertices;
    }
}

// An index out of range gives kNone, so the result of GetNeighbour can be passed without a test.
int KIVParamMesh::FindCorner(int triangle, int vertex) const {
    if (triangle < 0 || triangle >= GetNbTriangles()) return kNone;
    for (int corner = 3 * triangle; corner < 3 * triangle + 3; ++corner)
        if (GetVertex(corner) == vertex) return corner;
    return kNone;
}

// An edge shared by two triangles yields its far end twice, hence the sort and the removal of
// duplicates: around an interior vertex, 6 triangles collect 12 entries and leave 6.
void KIVParamMesh::GetAdjacentVertices(int vertex, std::vector<int>& adjacent) const {
    adjacent.clear();
    for (const int corner : GetCornersOfVertex(vertex)) {
        adjacent.push_back(GetVertex(Next(corner)));
        adjacent.push_back(GetVertex(Previous(corner)));
    }
    std::sort(adjacent.begin(), adjacent.end());
    adjacent.erase(std::unique(adjacent.begin(), adjacent.end()), adjacent.end());
}

// Floods each part from its lowest triangle, with an explicit stack so that large meshes cannot
// exhaust the call stack. Parts connect through edges: triangles that share just a vertex may get
// different numbers.
std::vector<int> KIVParamMesh::GetPartOfTriangles(int& nbParts) const {
    std::vector<int> parts(GetNbTriangles(), kNone), pending;
    nbParts = 0;
    for (int seed = 0; seed < GetNbTriangles(); ++seed) {
        if (parts[seed] != kNone) continue;
        for (pending = {seed}; !pending.empty();) {
            const int triangle = pending.back();
            pending.pop_back();
            // Neighbours are pushed unfiltered, so boundary marks and triangles already numbered
            // are dropped here. The test for kNone must come first, as it guards the index.
            if (triangle == kNone || parts[triangle] != kNone) continue;
            parts[triangle] = nbParts;
            for (const int neighbour : GetNeighbours(triangle)) pending.push_back(neighbour);
        }
        ++nbParts;
    }
    return parts;
}

// The first call fills a mutable member without a lock, so it must not run in parallel with
// another.
const KIVParamMeshBoundaries& KIVParamMesh::GetBoundaries() const {
    if (!_boundaries) _boundaries.emplace(*this);
    return *_boundaries;
}

int KIVParamMesh::GetNbBoundaries() const {
    return GetBoundaries().IsComplete() ? static_cast<int>(GetBoundaries().GetLoops().size()) : -1;
}

std::vector<KIVMathPoint> KIVParamMesh::GetPoints() const {
    std::vector<KIVMathPoint> points(GetNbVertices());
    for (int vertex = 0; vertex < GetNbVertices(); ++vertex) points[vertex] = GetPoint(vertex);
    return points;
}

// Points in (u, v) get z = 0, so their cross products point along z and carry the orientation in
// their sign.
std::array<KIVMathPoint, 3> KIVParamMesh::GetTrianglePoints(int triangle, UVPoints uv) const {
    std::array<KIVMathPoint, 3> points;
    for (int k = 0; k < 3; ++k) {
        const int vertex = GetVertex(3 * triangle + k);
        points[k] = uv.empty() ? GetPoint(vertex) : KIVMathPoint(uv[vertex].x, uv[vertex].y, 0);
    }
    return points;
}

// The parameters are not limited to the triangle: (0, 0) gives the first vertex, (0.5, 0.5) the
// middle of the opposite edge.
KIVMathPoint KIVParamMesh::EvalXYZ(int triangle, double a, double b) const {
    const auto p = GetTrianglePoints(triangle);
    return p[0] + a * (p[1] - p[0]) + b * (p[2] - p[0]);
}

double KIVParamMesh::GetTriangleArea3D(int triangle) const {
    const auto p = GetTrianglePoints(triangle);
    return (p[1] - p[0]).Cross(p[2] - p[0]).Norm() / 2;
}

// Keeps the sign of z: (0,0), (1,0), (0,1) give 0.5, and the reverse order -0.5.
double KIVParamMesh::GetTriangleArea2D(int triangle, UVPoints uv) const {
    const auto p = GetTrianglePoints(triangle, uv);
    return (p[1] - p[0]).Cross(p[2] - p[0]).z / 2;
}

double KIVParamMesh::GetArea3D() const {
    double area = 0;
    for (int triangle = 0; triangle < GetNbTriangles(); ++triangle) area += GetTriangleArea3D(triangle);
    return area;
}

double KIVParamMesh::GetArea2D(UVPoints uv) const {
    double area = 0;
    for (int triangle = 0; triangle < GetNbTriangles(); ++triangle) area += std::abs(GetTriangleArea2D(triangle, uv));
    return area;
}

// Applies the law of cosines, each angle being found from the side that faces it. With sides 3, 4
// and 5, the corner facing 5 has cosine (9 + 16 - 25) / 24 = 0, a right angle.
int KIVParamMesh::ComputeTriangleAngles(int triangle, double* angles, UVPoints uv) const {
    const auto p = GetTrianglePoints(triangle, uv);
    std::array<double, 3> squares{}, lengths{}; // of the side that faces each corner
    for (int k = 0; k < 3; ++k) {
        squares[k] = p[Next(k)].SquareDistanceTo(p[Previous(k)]);
        lengths[k] = std::sqrt(squares[k]);
        // All three lengths are checked before the next loop, which divides by the two sides that
        // meet at a corner.
        if (_tolerance > lengths[k]) return KIV_REPORT(" *** Division by 0 *** ", kFailure);
    }
    for (int k = 0; k < 3; ++k) {
        const int i = Next(k), j = Previous(k);
        const double cosine = (squares[i] + squares[j] - squares[k]) / (2 * lengths[i] * lengths[j]);
        // Negated so that a NaN is refused too, before acos sees it.
        if (!(std::abs(cosine) <= 1)) return KIV_REPORT(" *** fabs(cos)>1 ou *** ", kFailure);
        angles[k] = std::acos(cosine);
    }
    return 0;
}

int KIVParamMesh::ComputeAngles(std::vector<double>& angles, UVPoints uv) const {
    angles.assign(GetNbCorners(), 0);
    for (int triangle = 0; triangle < GetNbTriangles(); ++triangle)
        if (const int code = ComputeTriangleAngles(triangle, &angles[3 * triangle], uv)) return code;
    return 0;
}

// A vertex without triangles gives 0, which ApplyLinearMap refuses as a divisor.
double KIVParamMesh::GetSumOfAngles(int vertex, std::span<const double> angles) const {
    double sum = 0;
    for (const int corner : GetCornersOfVertex(vertex)) sum += angles[corner];
    return sum;
}

// The size printed last is the diagonal of the bounding box.
void KIVParamMesh::Dump() const {
    const KIVMathPoint &low = _box.GetLowLimit(), &high = _box.GetHighLimit();
    const KIVMathVector extent = _box.GetExtent();
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " - Vertices : " << GetNbVertices() << '\n';
    out << " - Triangles : " << GetNbTriangles() << '\n';
    out << " - bb : [" << low.x << ", " << high.x << "] x [" << low.y << ", " << high.y << "] x [" << low.z << ", "
        << high.z << "]\n";
    out << " - lxlylz : " << extent.x << " x " << extent.y << " x " << extent.z << '\n';
    out << " - size : " << extent.Norm() << '\n';
}

// The index must be valid, as subspan does not check it.
void KIVParamMesh::DumpTriangle(int triangle) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " Triangle " << triangle << " [ ";
    for (const int vertex : _triangles.subspan(3 * triangle, 3)) {
        const KIVMathPoint p = GetPoint(vertex);
        out << ' ' << vertex << ":(" << p.x << ", " << p.y << ", " << p.z << " ) ";
    }
    out << " ]\n";
}
