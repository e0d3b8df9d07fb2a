#pragma once

#include "KIVMathBox.h"
#include "KIVMathMarshPinpointConstraint.h"

#include <span>
#include <vector>

/// Overlapping boxes around a set of points, each with a C2 bump that is positive exactly inside it. Immutable.
///
/// A k-d tree tiles the core, which is the points' box widened by one rim, with cells of about equally many points. A
/// domain is its cell widened by a margin, and by a second rim where it lies on the outside. One more bump grows from 0
/// beyond the core, so the sum of all is positive everywhere. A lone domain is instead the whole of space.
class KIVPUMMarshDomains {
public:
    /// There is at least one point, and all are finite. No domain reaches farther than `reach` beyond the box.
    KIVPUMMarshDomains(std::vector<KIVMathPoint> points, const KIVMathBox& box, double pointsPerCell, double covering,
                       double reach);

    int Size() const { return static_cast<int>(_leaves.size()); }
    bool IsWholeSpace() const { return Size() == 1; }
    const KIVMathBox& GetBox(int domain) const { return _nodes[_leaves[domain]].reach; }

    /// The domains that hold the point strictly inside, in increasing order.
    std::vector<int> Containing(const KIVMathPoint& point) const;

    /// A partial derivative of the bump of a domain, and of that of the space beyond the core.
    double Bump(int domain, const KIVMathPoint& point, const KIVMarshOrders& orders) const;
    double OuterBump(const KIVMathPoint& point, const KIVMarshOrders& orders) const;

    /// A point in the middle of the second rim for each outer face of each cell.
    std::vector<KIVMathPoint> RimPoints() const;

private:
    struct Node {
        KIVMathBox cell;   ///< unbounded on the outside, until the core is known
        KIVMathBox bounds; ///< of its points
        KIVMathBox reach;  ///< of its domains
        std::ptrdiff_t first = 0;
        std::ptrdiff_t count = 0;
        int child = 0;  ///< the first of two consecutive nodes; 0 for a leaf
        int domain = 0; ///< of a leaf
    };

    std::span<const KIVMathPoint> PointsOf(const Node& node) const {
        return std::span(_points).subspan(node.first, node.count);
    }

    void AddNode(const KIVMathBox& cell, std::ptrdiff_t first, std::ptrdiff_t count);
    void Split(int number, double pointsPerCell);
    double ChooseRim(double diagonal, double reach) const;
    KIVMathBox Widen(const KIVMathBox& cell, double margin) const;
    double ChooseMargin(const Node& leaf, double pointsPerCell, double covering) const;
    std::ptrdiff_t CountInside(const Node& node, const KIVMathBox& box) const;
    void Collect(const Node& node, const KIVMathPoint& point, std::vector<int>& domains) const;

    std::vector<KIVMathPoint> _points; // in the order of the tree, and only while it is built
    std::vector<Node> _nodes;          // the root first, and children after their parent
    std::vector<int> _leaves;
    KIVMathBox _core;
    double _rim = 0;
    double _thinnest = 0; // a margin that rounding cannot swallow
};
