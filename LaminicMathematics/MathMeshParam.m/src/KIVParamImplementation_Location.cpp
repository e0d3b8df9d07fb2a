// Finding the point of the mesh under a (u, v), through a grid of pixels over the limits.
#include "KIVMathReport.h"
#include "KIVParamImplementation.h"

#include <algorithm>
#include <new>

using kiv::kFailure;

namespace {

constexpr double kEdgeTolerance = 1e-12; // in barycentric coordinates

/// The value brought between two bounds; the lower one for NaN.
double Clamped(double value, double low, double high) {
    // The comparison is false for NaN, which is what sends it to the lower bound.
    return value > low ? std::min(value, high) : low;
}

/// The parameter, from 0 to 1, of the point of a segment that is nearest to another point.
double NearestOnSegment(const KIVMathVector2D& segment, const KIVMathVector2D& offset) {
    const double dot = segment.Dot(offset), square = segment.SquareNorm();
    // A segment of zero length has a dot product of 0 and leaves by the first case, before any
    // division. For the segment (2, 0) and the offset (1, 5) the result is 2 / 4 = 0.5.
    return dot <= 0 ? 0 : dot >= square ? 1 : dot / square;
}

} // namespace

int KIVParamImplementation::InflateUVLimits(double value) {
    if (!std::isfinite(value) || value < 0) return KIV_REPORT(" Invalid Inflate value ", kFailure);
    if (_UV.empty()) return KIV_REPORT_NULL(kFailure);
    // Inflate gets half of the requested share of the extent: 0.1 on a width of 10 gives 0.5.
    // Repeated calls add up, since each starts from the current limits.
    _UVLimits.Inflate(_UVLimits.Extent() * (value / 2));
    // The size of the pixels follows from the limits, so the old grid no longer fits and must be
    // rebuilt.
    return InitCouplePixelTriangle();
}

/// On failure there is no grid.
int KIVParamImplementation::InitCouplePixelTriangle() {
    ClearPixelGrid();
    SizePixelGrid();
    // The negated comparison also catches a NaN pixel size. It has to come after SizePixelGrid,
    // which computes that size.
    if (!(_PixelSize.x * _PixelSize.y >= _SquareTol) || !_UVLimits.IsFinite())
        return KIV_REPORT("devision par 0 ", kFailure);
    try {
        FillPixelGrid();
        return 0;
    } catch (const std::bad_alloc&) {
        ClearPixelGrid();
        return KIV_REPORT("memoire insuffisantes ", kFailure);
    }
}

/// About two triangles to a pixel.
void KIVParamImplementation::SizePixelGrid() {
    const KIVMathVector2D extent = _UVLimits.Extent();
    // The share of the box that the mesh leaves empty calls for more pixels: a box twice as large
    // as the mesh doubles their number. Clamping keeps extreme or NaN ratios from spoiling the
    // grid.
    const double fill = Clamped(_UVLimits.Area() / _Mesh.GetArea2D(_UV), 0.1, 10);
    const double aspect = Clamped(extent.y / extent.x, 0.1, 10);
    // 800 triangles with a fill of 1 and an aspect of 4 give sqrt(800 / 8) = 10 columns and 40
    // rows, so 400 pixels.
    const double columns = std::sqrt(_Mesh.GetNbTriangles() * fill / (2 * aspect));
    _NbPixelU = std::max(static_cast<int>(columns), 1);
    _NbPixelV = std::max(static_cast<int>(aspect * columns), 1);
    _PixelSize = {extent.x / _NbPixelU, extent.y / _NbPixelV};
}

// A triangle goes into every pixel under its bounding box, including some that it may not touch,
// so a lookup must still test the triangle itself. Each pixel lists its triangles by increasing
// index.
void KIVParamImplementation::FillPixelGrid() {
    _PixelGrid.resize(static_cast<std::size_t>(_NbPixelU) * _NbPixelV);
    for (int triangle = 0; triangle < _Mesh.GetNbTriangles(); ++triangle) {
        KIVParamUVBox box = KIVParamUVBox::Empty();
        for (int k = 0; k < 3; ++k) box.Add(_UV[_Mesh.GetVertex(3 * triangle + k)]);
        for (const int pixel : ComputePixelRange(box)) _PixelGrid[pixel].push_back(triangle);
    }
}

/// The column and the row of the nearest pixel.
std::pair<int, int> KIVParamImplementation::PixelOfUV(const KIVMathPoint2D& point) const {
    const KIVMathVector2D offset = point - _UVLimits.low;
    // Clamping before the cast keeps the value within the range of an int and puts a point on the
    // upper limit into the last pixel: with 10 columns, 10.0 becomes column 9.
    return {static_cast<int>(Clamped(offset.x / _PixelSize.x, 0, _NbPixelU - 1)),
            static_cast<int>(Clamped(offset.y / _PixelSize.y, 0, _NbPixelV - 1))};
}

/// The pixels under a box, row by row.
std::vector<int> KIVParamImplementation::ComputePixelRange(const KIVParamUVBox& box) const {
    const auto [i0, j0] = PixelOfUV(box.low);
    const auto [i1, j1] = PixelOfUV(box.high);
    std::vector<int> pixels;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) pixels.push_back(j * _NbPixelU + i);
    return pixels;
}

/// The first triangle under the point. When `all` is given, it receives every one of them.
auto KIVParamImplementation::GetContainingTriangle(const KIVMathPoint2D& point, std::vector<Location>* all)
    -> std::optional<Location> {
    if (_UV.empty()) {
        KIV_REPORT_NULL(0);
        return std::nullopt;
    }
    // The grid is built on the first search. An empty grid is the sign that there is none.
    if (_PixelGrid.empty() && InitCouplePixelTriangle() != 0) {
        KIV_REPORT("  InitCouplePixelTriangle failed ", kFailure);
        return std::nullopt;
    }
    // Without this test, PixelOfUV would bring an outside point to a border pixel.
    if (!_UVLimits.Contains(point)) return std::nullopt;

    const auto [column, row] = PixelOfUV(point);
    for (const int triangle : _PixelGrid[row * _NbPixelU + column]) {
        const auto corner = [&](int k) { return _UV[_Mesh.GetVertex(3 * triangle + k)]; };
        const KIVMathVector2D e1 = corner(1) - corner(0), e2 = corner(2) - corner(0), offset = point - corner(0);
        // The sign makes the determinant positive for triangles of either orientation, so one set
        // of tests serves both.
        const double sign = e1.Cross(e2) < 0 ? -1 : 1, determinant = sign * e1.Cross(e2);
        const double a = sign * offset.Cross(e2), b = sign * e1.Cross(offset), margin = kEdgeTolerance * determinant;
        // The tests are scaled by the determinant and need no division. For (0, 0), (2, 0), (0, 2)
        // and the point (0.5, 1) the determinant is 4, a is 1 and b is 2, which gives the weights
        // 0.25 and 0.5.
        if (!(a >= -margin && b >= -margin && a + b - determinant <= margin)) continue;
        if (_DivisionTol > determinant) {
            KIV_REPORT(" division pas 0", 0);
            return std::nullopt;
        }
        const Location location{triangle, a / determinant, b / determinant};
        if (!all) return location;
        all->push_back(location);
    }
    return all && !all->empty() ? std::optional(all->front()) : std::nullopt;
}

/// For a point that GetContainingTriangle has not found. A negative tolerance means not to look.
auto KIVParamImplementation::GetNearestBoundaryPoint(const KIVMathPoint2D& point, double tolerance) const
    -> std::optional<Location> {
    if (tolerance == 0) KIV_REPORT(" Invalid Tol, Tol must >0. ", 0);
    // The grid is not built here, so GetContainingTriangle has to run first.
    if (!(tolerance > 0) || _PixelGrid.empty() || !_UVLimits.Contains(point)) return std::nullopt;

    KIVParamUVBox reach{point, point};
    reach.Inflate({tolerance, tolerance});
    std::optional<Location> nearest;
    // Starting from the squared tolerance excludes edges that are further away.
    double best = tolerance * tolerance;
    const auto tryEdge = [&](int corner) {
        const KIVMathPoint2D start = _UV[_Mesh.GetVertex(corner)];
        const KIVMathVector2D edge = _UV[_Mesh.GetVertex(KIVParamMesh::Next(corner))] - start;
        const double s = NearestOnSegment(edge, point - start), square = (point - start - s * edge).SquareNorm();
        if (square > best) return;
        best = square;
        // Turns the position s along the side into weights of the corners 1 and 2. Corner 7 is
        // side 1 of triangle 2, so s = 0.25 gives a = 0.75 and b = 0.25.
        const Location onEdge[] = {{corner / 3, s, 0}, {corner / 3, 1 - s, s}, {corner / 3, 0, 1 - s}};
        nearest = onEdge[corner % 3];
    };
    for (const int pixel : ComputePixelRange(reach))
        for (const int triangle : _PixelGrid[pixel])
            for (int corner = 3 * triangle; corner < 3 * triangle + 3; ++corner)
                if (_Mesh.GetNeighbour(corner) == kNone) tryEdge(corner);
    return nearest;
}

int KIVParamImplementation::GetXYZforUV(double u, double v, double& x, double& y, double& z) {
    constexpr double kNoTolerance = -1;
    Location location;
    return GetXYZforUV(u, v, kNoTolerance, x, y, z, location.triangle, location.a, location.b);
}

int KIVParamImplementation::GetXYZforUV(double u, double v, double tolerance, double& x, double& y, double& z,
                                        int& triangle, double& a, double& b) {
    // Unlike the methods that return 0 on success, this one returns 1 when a point is found and 0
    // when not; the outputs then get default values.
    std::optional<Location> found = GetContainingTriangle({u, v});
    if (!found) found = GetNearestBoundaryPoint({u, v}, tolerance);
    const Location location = found.value_or(Location());
    const KIVMathPoint point = found ? _Mesh.EvalXYZ(location.triangle, location.a, location.b) : KIVMathPoint();
    std::tie(x, y, z) = std::tuple(point.x, point.y, point.z);
    std::tie(triangle, a, b) = std::tuple(location.triangle, location.a, location.b);
    return found.has_value();
}

int KIVParamImplementation::GetXYZforUV(double u, double v, double tolerance, KIVRawCollint& triangles,
                                        KIVRawColldouble& values) {
    std::vector<Location> locations;
    if (!GetContainingTriangle({u, v}, &locations)) {
        // A search that stops on a degenerate triangle may already have stored locations, which
        // must not be returned.
        locations.clear();
        if (const std::optional<Location> nearest = GetNearestBoundaryPoint({u, v}, tolerance)) locations = {*nearest};
    }
    triangles.RemoveAll();
    values.RemoveAll();
    for (const Location& location : locations) {
        triangles.Append(location.triangle);
        // Each triangle adds two values, so those of triangle i of the list are at 2i and 2i + 1.
        values.Append(location.a);
        values.Append(location.b);
    }
    return !locations.empty();
}
