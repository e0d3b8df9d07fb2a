#include "KIVPolyBarCollapseOper.h"

#include <algorithm>

namespace {

/// Whether a link is one or more loops, as around a vertex that is not on a border.
bool IsClosed(const std::vector<std::array<int, 2>>& link) {
    std::vector<int> ends;
    ends.reserve(2 * link.size());
    for (const auto& side : link) ends.insert(ends.end(), side.begin(), side.end());
    std::ranges::sort(ends);
    for (std::size_t k = 0; k < ends.size(); k += 2)
        if (ends[k] != ends[k + 1]) return false;
    return true;
}

} // namespace

bool KIVPolyBarCollapseOper::CheckBeforeRun() {
    return _mesh && _kept != _removed && ReadLink(_removed, _link) && KeepsTopology() && KeepsShape();
}

bool KIVPolyBarCollapseOper::ReadLink(int vertex, std::vector<Side>& link) const {
    link.clear();
    std::span<const int> triangles;
    if (_mesh->GetVertexTriangles(vertex, triangles) != 0) return false;
    for (const int triangle : triangles) {
        int corners[3];
        if (_mesh->GetTriangle(triangle, corners) != 0) return false;
        const auto corner = std::ranges::find(corners, vertex) - corners;
        link.push_back({corners[(corner + 1) % 3], corners[(corner + 2) % 3]});
    }
    return true;
}

bool KIVPolyBarCollapseOper::KeepsTopology() const {
    std::vector<int> opposite;
    for (const Side& side : _link)
        if (side[0] == _kept || side[1] == _kept) opposite.push_back(side[side[0] == _kept]);
    const bool interior = opposite.size() == 2 && opposite[0] != opposite[1];
    if (!interior && opposite.size() != 1) return false;

    // Another common neighbour would get an edge of more than two triangles.
    for (const Side& side : _link)
        for (const int other : side)
            if (other != _kept && std::ranges::count(opposite, other) == 0 && ShareTriangle(_kept, other, other))
                return false;

    std::vector<Side> keptLink;
    if (!interior) // a lone triangle would vanish
        return _link.size() > 1 || (ReadLink(_kept, keptLink) && keptLink.size() > 1);
    if (ShareTriangle(_removed, opposite[0], opposite[1]) && ShareTriangle(_kept, opposite[0], opposite[1]))
        return false; // a tetrahedron would go flat
    // An inner edge from border to border would pinch the surface.
    return IsClosed(_link) || (ReadLink(_kept, keptLink) && IsClosed(keptLink));
}

bool KIVPolyBarCollapseOper::KeepsShape() const {
    if (!_checkNormals && !(_minimumEdgeLength > 0)) return true;
    KIVMathPoint from;
    if (_mesh->GetPosition(_removed, from) != 0) return false;
    const auto getsTooShort = [&](const KIVMathPoint& end) {
        const double length = end.DistanceTo(_keptPosition);
        return length < _minimumEdgeLength && length < end.DistanceTo(from);
    };
    return std::ranges::all_of(_link, [&](const Side& side) {
        if (side[0] == _kept || side[1] == _kept) return true;
        KIVMathPoint p, q;
        if (_mesh->GetPosition(side[0], p) != 0 || _mesh->GetPosition(side[1], q) != 0) return false;
        if (_checkNormals && (p - from).Cross(q - from).Dot((p - _keptPosition).Cross(q - _keptPosition)) < 0)
            return false;
        const auto isNewAndTooShort = [&](int end, const KIVMathPoint& position) {
            return getsTooShort(position) && !ShareTriangle(_kept, end, end);
        };
        return !isNewAndTooShort(side[0], p) && !isNewAndTooShort(side[1], q);
    });
}

/// Looks from whichever of the first two has fewer triangles: the kept vertex is often the hub of a large fan.
bool KIVPolyBarCollapseOper::ShareTriangle(int first, int second, int third) const {
    std::span<const int> ofFirst, ofSecond;
    if (_mesh->GetVertexTriangles(first, ofFirst) != 0 || _mesh->GetVertexTriangles(second, ofSecond) != 0)
        return false;
    return std::ranges::any_of(ofFirst.size() < ofSecond.size() ? ofFirst : ofSecond, [&](int triangle) {
        int corners[3];
        const auto holds = [&](int vertex) { return std::ranges::count(corners, vertex) > 0; };
        return _mesh->GetTriangle(triangle, corners) == 0 && holds(first) && holds(second) && holds(third);
    });
}
