// Reading the result: its points, its overlaps, its distortion, and the mapping function.
#include "KIVMathReport.h"
#include "KIVParamImplementation.h"
#include "KIVPolyMeshImpl.h"
#include "KIVZMDOutput.h"

#include <algorithm>
#include <array>

using kiv::kFailure;

namespace {

constexpr std::string_view kDivisionByZero = "division par 0 ";
constexpr double kFarAway = 1e9; // from the limits, for a vertex that has no (u, v)

// Takes its argument by value, so _VertexRatios, which is indexed by vertex, keeps its order while
// the copy is sorted.
std::vector<double> Sorted(std::vector<double> values) {
    std::ranges::sort(values);
    return values;
}

} // namespace

// Returns 1 when the vertex has a position and 0 otherwise. Both outputs are written either way:
// an unknown vertex lands 1e9 below the low corner of the limits, clear of the result.
int KIVParamImplementation::GetUVforVertex(int vertex, double& u, double& v) const {
    const bool known = !_UV.empty() && _Mesh.HasVertex(vertex);
    u = known ? _UV[vertex].x : _UVLimits.low.x - kFarAway;
    v = known ? _UV[vertex].y : _UVLimits.low.y - kFarAway;
    return known;
}

void KIVParamImplementation::GetUVLimits(double* limits) const {
    if (!limits) return KIV_WARN_NULL();
    for (int i = 0; i < 4; ++i) limits[i] = _UVLimits[i];
}

// The return value is an error code; the answer is in found. Without a result found stays true, so
// a failed call does not read as free of overlaps. A wrong type returns before found is touched.
int KIVParamImplementation::CheckOverlap(KIVParamOperator::OverlapType type, unsigned char& found,
                                         KIVRawCollint* boundaryOverlaps, KIVRawCollint* innerOverlaps) {
    if (type < KIVParamOperator::InnerOverlap || type > KIVParamOperator::InnerAndBoundaryOverlap)
        return KIV_REPORT(" Wrong option for CheckOverlap", kFailure);
    found = true;
    if (_UV.empty()) return KIV_REPORT_NULL(kFailure);
    // The distortion of the angles is measured on these from now on.
    if (const int code = _Mesh.ComputeAngles(_OptimalAngles, _UV)) return code;

    int code = 0;
    bool inner = false, boundary = false;
    // The type is a set of bits, so one call can run both tests. The inner one works on the angles
    // just computed, the boundary one on the positions. Only the inner one gives a code, and it is
    // returned after the boundary test has run too.
    if (type & KIVParamOperator::InnerOverlap) code = _Mesh.CheckInnerOverlapping(_OptimalAngles, inner, innerOverlaps);
    if (type & KIVParamOperator::BoundaryOverlap) _Mesh.CheckBoundaryOverlapping(_UV, boundary, boundaryOverlaps);
    found = inner || boundary;
    if (inner) KIVZMDOutput::GetOut() << " InnerOvelap tested  on \n";
    if (boundary) KIVZMDOutput::GetOut() << " BoundaryrOvelap tested  on \n";
    return code;
}

int KIVParamImplementation::IsTwisted(unsigned char& twisted) {
    KIVZMDOutput::GetOut() << " Deprecated method. Call CheckOverlap intead .\n";
    return CheckOverlap(KIVParamOperator::InnerOverlap, twisted, nullptr, nullptr);
}

// Returns 1 on success and 0 on failure, unlike the methods that return an error code. The ratios
// of the last type asked for are kept in _VertexRatios and serve again until another type is
// requested.
int KIVParamImplementation::ComputeDistortion(int type, double& minimum, double& maximum, double& middle) {
    if (_UV.empty()) return KIV_REPORT_NULL(0);
    // kNoDistortion is also the mode when nothing has been computed; without the first test it
    // would match and pass an empty summary off as a result.
    if (type != kNoDistortion && type == _CorrectionMode) return GetDistortionSummary(minimum, maximum, middle);

    _VertexRatios.assign(_Mesh.GetNbVertices(), 0);
    const bool computed = (type == kLengths && ComputeLengthRatios()) || (type == kAngles && ComputeAngleRatios()) ||
                          (type == kAreas && ComputeAreaRatios());
    // A computation that stops midway leaves ratios for some vertices only, so they are all
    // dropped, along with the mode and the summary.
    if (!computed) {
        ClearDistortion();
        return 0;
    }
    const std::vector<double> sorted = Sorted(_VertexRatios);
    _CorrectionMode = type;
    // The middle is an element of the sorted ratios, not a mean of two: with 10 vertices it is
    // index 4, the fifth lowest.
    _Distortion = {sorted.front(), sorted[sorted.size() / 2 - 1], sorted.back()};
    return GetDistortionSummary(minimum, maximum, middle);
}

// Each vertex gets the plain mean of flat length over length in space along its edges: ratios of 1
// and 2 give 1.5, whatever the lengths.
bool KIVParamImplementation::ComputeLengthRatios() {
    std::vector<int> adjacent;
    for (int vertex = 0; vertex < _Mesh.GetNbVertices(); ++vertex) {
        _Mesh.GetAdjacentVertices(vertex, adjacent);
        for (const int other : adjacent) {
            const double length = _Mesh.GetLength(vertex, other);
            if (_DivisionTol > length || std::isinf(length)) {
                KIV_REPORT(kDivisionByZero, kFailure);
                return false;
            }
            _VertexRatios[vertex] += _UV[vertex].DistanceTo(_UV[other]) / length;
        }
        _VertexRatios[vertex] /= static_cast<double>(adjacent.size());
    }
    return true;
}

// Divides the working angles in _OptimalAngles by those of the mesh in space, so the outcome
// depends on which method last wrote _OptimalAngles.
bool KIVParamImplementation::ComputeAngleRatios() {
    std::vector<double> ratios;
    if (_Mesh.ComputeAngles(ratios) != 0) return false;
    for (std::size_t corner = 0; corner < ratios.size(); ++corner) {
        // The 0 becomes false here, which makes ComputeDistortion clear the ratios.
        if (ratios[corner] < _DivisionTol) return KIV_REPORT(kDivisionByZero, 0);
        ratios[corner] = _OptimalAngles[corner] / ratios[corner];
    }
    AverageAroundVertices(ratios);
    return true;
}

bool KIVParamImplementation::ComputeAreaRatios() {
    std::vector<double> ratios;
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle) {
        const double area = _Mesh.GetTriangleArea3D(triangle);
        // 2 * area is compared with the tolerance in squared form. The negated test also rejects
        // an area that is not a number.
        if (!(4 * area * area >= _SquareTol)) return KIV_REPORT(kDivisionByZero, 0);
        // The ratio is stored once for each corner of the triangle, the layout
        // AverageAroundVertices expects.
        ratios.insert(ratios.end(), 3, std::abs(_Mesh.GetTriangleArea2D(triangle, _UV)) / area);
    }
    AverageAroundVertices(ratios);
    return true;
}

// GetSumOfAngles adds up whatever values it is given by corner, here ratios; dividing by the
// number of corners gives an unweighted mean.
void KIVParamImplementation::AverageAroundVertices(std::span<const double> cornerRatios) {
    for (int vertex = 0; vertex < _Mesh.GetNbVertices(); ++vertex)
        _VertexRatios[vertex] =
            _Mesh.GetSumOfAngles(vertex, cornerRatios) / static_cast<double>(_Mesh.GetCornersOfVertex(vertex).size());
}

void KIVParamImplementation::ClearDistortion() {
    _VertexRatios.clear();
    _CorrectionMode = kNoDistortion;
    _Distortion = {};
}

int KIVParamImplementation::GetDistortionSummary(double& minimum, double& maximum, double& middle) const {
    minimum = _Distortion.minimum;
    maximum = _Distortion.maximum;
    middle = _Distortion.middle;
    return 1;
}

int KIVParamImplementation::GetDistortionforVertex(int vertex, double& distortion) const {
    if (_VertexRatios.empty() || !_Mesh.HasVertex(vertex)) return 0;
    distortion = _VertexRatios[vertex];
    return 1;
}

// Interpolates linearly in the triangle that contains the point: corner ratios 1, 2, 3 with a =
// 0.25 and b = 0.5 give 1 + 0.25 + 1 = 2.25. Outside the triangles the distortion is 1 and the
// return value 0.
int KIVParamImplementation::GetDistortionforUV(double u, double v, double& distortion) {
    if (_VertexRatios.empty()) return 0;
    distortion = 1.0;
    const std::optional<Location> location = GetContainingTriangle({u, v});
    if (!location) return 0;
    const auto at = [&](int k) { return _VertexRatios[_Mesh.GetVertex(3 * location->triangle + k)]; };
    distortion = at(0) + location->a * (at(1) - at(0)) + location->b * (at(2) - at(0));
    return 1;
}

// Multiplies the stored ratios by the given factor and resizes the flat result to match, so the
// kept distortion stays valid without a new computation. Returns 0 and changes nothing if there
// are no ratios or the factor is not finite and positive.
int KIVParamImplementation::ApplyCorrectionRatio(double ratio, double& minimum, double& maximum, double& middle) {
    if (_VertexRatios.empty() || !std::isfinite(ratio) || ratio <= 0) return KIV_REPORT_NULL(0);
    // A uniform scale leaves angles unchanged, so there is nothing to correct.
    if (_CorrectionMode == kAngles) return 0;
    // Areas grow with the square of the lengths: an area factor of 4 needs a length scale of 2.
    const double scale = _CorrectionMode == kAreas ? std::sqrt(ratio) : ratio;
    _UVLimits.Scale(scale, _UV);
    _PixelSize = _PixelSize * scale;
    for (double& value : _VertexRatios) value *= ratio;
    // A positive factor keeps the order of the ratios, so the summary needs no new sort.
    _Distortion = {_Distortion.minimum * ratio, _Distortion.middle * ratio, _Distortion.maximum * ratio};
    return GetDistortionSummary(minimum, maximum, middle);
}

// Rescales so that the ratio at the chosen rank becomes 1, leaving about the given share of the
// vertices above it. With 9 vertices and a quantile of 0.25, the rank is floor(8 * 0.75 + 1) = 7,
// and two vertices rank higher. A quantile of 0 brings the maximum to 1.
int KIVParamImplementation::DistributeDistortion(double quantile, double& minimum, double& maximum, double& middle) {
    if (_VertexRatios.empty()) return KIV_REPORT_NULL(0);
    const double rank = std::floor((_Mesh.GetNbVertices() - 1) * (1 - quantile) + 1);
    // Written as a negation so that a rank that is not a number is refused before the cast to int.
    if (_CorrectionMode == kAngles || !(rank >= 1 && rank <= _Mesh.GetNbVertices())) return 0;
    const double value = Sorted(_VertexRatios)[static_cast<int>(rank) - 1];
    if (_DivisionTol > value) return KIV_REPORT(" division pas 0", 0);
    return ApplyCorrectionRatio(1 / value, minimum, maximum, middle);
}

/// The mesh in space, or the flat one, which lies at the origin before there is a result. Its indices count from 1.
int KIVParamImplementation::CreateMesh(bool uv, KIVRef<KIVIPolyMesh>& mesh) const {
    mesh = KIVRef<KIVIPolyMesh>::Adopt(KIVPolyMeshImpl::New(0, false, false));
    mesh->Reserve(_Mesh.GetNbVertices(), _Mesh.GetNbTriangles());
    int index = 0;
    for (int vertex = 0; vertex < _Mesh.GetNbVertices(); ++vertex) {
        const KIVMathPoint2D flat = _UV.empty() ? KIVMathPoint2D() : _UV[vertex];
        const KIVMathPoint point = uv ? KIVMathPoint(flat.x, flat.y, 0) : _Mesh.GetPoint(vertex);
        // The triangles below refer to vertices as vertex + 1, so any other numbering by the mesh
        // has to stop the construction.
        if (mesh->AddVertex(point, index) != 0 || index != vertex + 1) return kFailure;
    }
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle) {
        std::array<int, 3> vertices{};
        for (int k = 0; k < 3; ++k) vertices[k] = _Mesh.GetVertex(3 * triangle + k) + 1;
        if (mesh->AddTriangle(vertices.data(), index) != 0 || index != triangle + 1) return kFailure;
    }
    return 0;
}

// Both meshes are built in the same order, so a vertex or triangle has the same index in space and
// in (u, v). On failure the caller's function is left as it was.
int KIVParamImplementation::CreateMeshMappingFunction(KIVRef<KIVPolyMeshMappingFunction>& function) const {
    KIVRef<KIVIPolyMesh> mesh3D, meshUV;
    if (CreateMesh(false, mesh3D) != 0 || CreateMesh(true, meshUV) != 0) return KIV_REPORT_NULL(kFailure);
    function = KIVRef<KIVPolyMeshMappingFunction>::Adopt(
        new KIVPolyMeshMappingFunction(mesh3D.Get(), meshUV.Get(), _Configuration.Get()));
    return 0;
}
