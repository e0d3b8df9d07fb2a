/*
 * Judges whether a vertex may move onto a neighbour, from the triangles around it. Reset starts a
 * fan and Add fills it, storing each normal, so that the three tests can run for several targets
 * on the same data.
 */
#include "KIVVertexFan.h"

#include <algorithm>

KIVMathVector KIVVertexFan::Blade::NormalAfterMove(const KIVMathPoint& to) const {
    const auto point = [&](int k) -> const KIVMathPoint& { return k == corner ? to : facet.points[k]; };
    return (point(1) - point(0)).Cross(point(2) - point(0));
}

void KIVVertexFan::Reset(int vertex, const KIVMathPoint& point) {
    _vertex = vertex;
    _point = point;
    _blades.clear();
}

bool KIVVertexFan::Add(const KIVMeshFacet& facet) {
    if (!facet.Holds(_vertex)) return false;
    const auto corner = static_cast<int>(std::ranges::find(facet.vertices, _vertex) - facet.vertices.begin());
    const KIVMathVector normal = facet.TriangleNormal();
    _blades.push_back({facet, corner, normal, normal.Norm()});
    return true;
}

bool KIVVertexFan::DistanceCriterion(const Target& target, double tolerance, double& deviation) const {
    deviation = 0;
    const KIVMathVector move = target.point - _point;
    for (const Blade& blade : _blades) {
        if (blade.norm < tolerance * tolerance) continue; // too small to have a plane
        // The fan's vertex lies in the plane of each blade, so the move projected on the unit
        // normal is the target's distance to that plane.
        deviation = std::max(deviation, std::abs(blade.normal.Dot(move)) / blade.norm);
        if (deviation > tolerance) return false;
    }
    return deviation < tolerance;
}

bool KIVVertexFan::AreaCriterion(const Target& target, double factor, double& cost) const {
    cost = 0;
    const KIVMathVector move = target.point - _point;
    double before = 0, after = 0, swept = 0;
    for (const Blade& blade : _blades) {
        before += blade.norm;
        // A triangle that holds the target collapses: it counts in before but not in after.
        if (blade.facet.Holds(target.vertex)) continue;
        // Six times the signed volume of the tetrahedron between triangle and target, so volumes
        // on opposite sides cancel.
        swept += move.Dot(blade.normal);
        after += blade.NormalAfterMove(target.point).Norm();
    }
    cost = (before - after) * factor - std::abs(swept) / 6;
    return cost > 0;
}

bool KIVVertexFan::KeepsOrientation(const Target& target) const {
    // Triangles that hold the target are exempt, as they vanish in the move.
    return std::ranges::none_of(_blades, [&](const Blade& blade) {
        return !blade.facet.Holds(target.vertex) && blade.normal.Dot(blade.NormalAfterMove(target.point)) < 0;
    });
}
