/*
 * Looks for places where a flattened mesh covers itself, by two independent tests. Inside, the
 * angles of the triangles around a vertex must add up to a full turn. On the boundary, no two
 * edges of the same loop may cross, and a tree of boxes spares most comparisons. Both tests stop
 * at the first find when the caller passes no list of vertices.
 */
#include "KIVMathLine2D.h"
#include "KIVMathReport.h"
#include "KIVParamMesh.h"
#include "KIVParamUVBox.h"
#include "KIVZMDOutput.h"

#include <bit>

namespace {

constexpr double kTurnTolerance = 0.05 * KIVDegreeToRadian;

/// The edges of a boundary loop in the plane, under a binary tree of the boxes of runs of consecutive edges.
class LoopEdges {
public:
    // Edge i sits in leaf _firstLeaf + i, and its end points also widen the boxes of all
    // ancestors. With 5 edges _firstLeaf is 8, so edge 3 fills nodes 11, 5, 2 and 1; leaves 13 to
    // 15 keep empty boxes.
    LoopEdges(const std::vector<int>& loop, KIVParamMesh::UVPoints uv)
        : _loop(loop), _uv(uv), _firstLeaf(static_cast<int>(std::bit_ceil(loop.size()))),
          _boxes(2 * _firstLeaf, KIVParamUVBox::Empty()) {
        for (int edge = 0; edge < Size(); ++edge) {
            for (int node = _firstLeaf + edge; node >= 1; node /= 2) {
                _boxes[node].Add(_uv[Vertex(edge)]);
                _boxes[node].Add(_uv[Vertex(edge + 1)]);
            }
        }
    }

    int Size() const { return static_cast<int>(_loop.size()); }
    /// Edge i runs from vertex i to vertex i + 1.
    int Vertex(int i) const { return _loop[i % Size()]; }

    /// Appends the later edges that cross this one without sharing a vertex with it, in increasing order.
    void FindCrossings(int edge, std::vector<int>& crossings, int node = 1) const {
        if (!_boxes[node].Meets(_boxes[_firstLeaf + edge])) return;
        if (node < _firstLeaf) {
            FindCrossings(edge, crossings, 2 * node);
            FindCrossings(edge, crossings, 2 * node + 1);
            return;
        }
        const int other = node - _firstLeaf;
        // The lower bound drops the edge itself, its successor and earlier edges, which have
        // already had their turn. The upper bound matters for edge 0 only: in a loop of 5 it drops
        // edge 4, which ends at the first vertex.
        if (other > edge + 1 && other < edge + Size() - 1 && Cross(edge, other)) crossings.push_back(other);
    }

private:
    KIVMathLine2D Line(int edge) const { return {_uv[Vertex(edge)], _uv[Vertex(edge + 1)]}; }

    bool Cross(int edge, int other) const {
        double a = 0, b = 0;
        // Both parameters must lie between 0 and 1, ends included, so an edge that merely touches
        // another counts as crossing it.
        return Line(other).Intersect(Line(edge), a, b) == 1 && a >= 0 && a <= 1 && b >= 0 && b <= 1;
    }

    // Held by reference, so the loop must outlive this object.
    const std::vector<int>& _loop;
    KIVParamMesh::UVPoints _uv;
    // Must stay declared before _boxes, whose initialiser reads it.
    int _firstLeaf;
    std::vector<KIVParamUVBox> _boxes; // node n has the children 2n and 2n + 1
};

} // namespace

int KIVParamMesh::CheckInnerOverlapping(std::span<const double> uvAngles, bool& found, KIVRawCollint* vertices) const {
    KIVZMDOutput::GetOut() << " CheckInnerOverlapping ...... \n";
    found = false;
    for (int vertex = 0; vertex < GetNbVertices(); ++vertex) {
        if (!IsInterior(vertex)) continue;
        const double sum = GetSumOfAngles(vertex, uvAngles);
        if (sum <= 0) return KIV_REPORT(" *** SumAngles<=0 *** ", kiv::kFailure);
        // A smaller sum counts as well as a larger one: a vertex wrapped twice gives about 4 pi.
        if (std::abs(sum - 2 * KIVPI) <= kTurnTolerance) continue;
        found = true;
        if (!vertices) break;
        vertices->Append(vertex);
    }
    return 0;
}

void KIVParamMesh::CheckBoundaryOverlapping(UVPoints uv, bool& found, KIVRawCollint* vertices) const {
    KIVZMDOutput::GetOut() << " CheckBoundaryOverlapping ...... \n";
    found = false;
    std::vector<int> crossings;
    for (int rank = 1; rank <= GetNbBoundaries(); ++rank) {
        // Each loop is compared with itself, not with the other loops.
        const LoopEdges edges(GetNthBoundary(rank), uv);
        for (int edge = 0; edge < edges.Size(); ++edge) {
            crossings.clear();
            edges.FindCrossings(edge, crossings);
            for (const int other : crossings) {
                found = true;
                if (!vertices) return;
                // An edge with several crossings appends its ends each time, so the list may hold
                // duplicates.
                for (const int end : {edge, edge + 1, other, other + 1}) vertices->Append(edges.Vertex(end));
            }
        }
    }
}
