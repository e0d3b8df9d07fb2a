#pragma once

#include "ChebyshevBlock.h"
#include "KIVMarshPointTree.h"
#include "KIVMathMarshExternFunction.h"
#include "KIVRef.h"

#include <memory>
#include <optional>

/// Sums weight x phi(point - centre) over many centres to an ABSOLUTE accuracy, for phi a power of r^2 + C^2.
///
/// Seen from afar the kernel is close to a polynomial over a cell of the centres' tree, so a grid of Chebyshev nodes
/// with the same moments, the cell's proxies, can stand for its centres. Each cell has a ladder of ever coarser grids
/// for ever greater distances, sized from the accuracy and from its own weights. A sum at many points also interpolates
/// on their side, which makes its cost linear. Immutable.
class KIVMarshMultipole {
public:
    /// The leaf size that suits the tree.
    static constexpr int kLeafSize = 256;

    /// The kernel has a kiv::GetKernelExponent. The weights are in the order of the points that the tree was built on.
    KIVMarshMultipole(const KIVMathMarshExternFunction& kernel, std::shared_ptr<const KIVMarshPointTree> tree,
                      std::span<const KIVMathVector> weights, double accuracy);

    const std::shared_ptr<const KIVMarshPointTree>& GetTree() const { return _tree; }
    bool IsBuiltFor(std::span<const KIVMathVector> weights, double accuracy) const;

    KIVMathVector Sum(const KIVMathPoint& point) const { return SumCell(KIVMarshPointTree::kRoot, point); }
    /// Adds the first component of the sum at each of these finite points. The thread count does not change it.
    void AddFirstSums(std::span<const KIVMathPoint> points, double* sums, int threadCount) const;

private:
    class Product;
    using Cell = KIVMarshPointTree::Cell;
    using Moments = std::array<kiv::ChebyshevBlock, 3>;

    /// A grid replaces the points of a cell only when it has at most this many nodes for each of them.
    static constexpr double kMaxNodesPerPoint = 0.9;

    /// Weighted points: x, y, z, then the weights, of which only those in use are stored.
    struct Columns {
        std::vector<double> values;
        int count = 0;
    };

    struct Proxies {
        double squareReach; ///< they serve from this value of r^2 + C^2 on
        Columns columns;
    };

    struct CellSources {
        double totalWeight = 0;      ///< the sum of |weight|
        double largestMoment = 0;    ///< far smaller where the weights cancel
        std::vector<Proxies> ladder; ///< by increasing reach
    };

    Columns MakeColumns(std::span<const KIVMathPoint> points) const;
    KIVMarshSourceRun RunOf(const Columns& columns) const;
    KIVMarshSourceRun CentresOf(const Cell& cell) const;

    Moments BuildCell(int number);
    void BuildLadder(const kiv::ChebyshevBox& box, const Moments& moments, int pointCount, CellSources& sources) const;
    std::optional<kiv::GridSize> ChooseGrid(const kiv::ChebyshevBox& box, double distance, double weight) const;

    /// The coarsest proxies of a cell that serve at that distance from its box, or null.
    const Proxies* FindProxies(int number, double squareGap) const;
    KIVMathVector SumCell(int number, const KIVMathPoint& point) const;

    KIVRef<const KIVMathMarshExternFunction> _kernel;
    int _exponent;
    double _squareConstant;
    std::array<double, kiv::kMaxGridSize + 1> _taylorBounds;
    double _accuracy;
    int _componentCount; ///< 1 when no weight has a y or a z
    std::shared_ptr<const KIVMarshPointTree> _tree;
    Columns _centres; ///< in the tree's order
    std::vector<CellSources> _cells;
};
