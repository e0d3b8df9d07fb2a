#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kiv {

/// The pattern of a sparse symmetric matrix: for each unknown, the other ones that it is coupled with, each once.
struct SparseGraph {
    std::vector<std::int64_t> starts;
    std::vector<int> neighbours;

    int Size() const { return static_cast<int>(starts.size()) - 1; }
    std::span<const int> Neighbours(int node) const {
        return {neighbours.data() + starts[node], neighbours.data() + starts[node + 1]};
    }
};

/// An order of elimination, and the shape of the factor L that it gives. Columns are numbered in that order.
struct EliminationTree {
    std::vector<int> order;   ///< the unknown of each column
    std::vector<int> parents; ///< the first row below the diagonal of each column, or -1
    std::vector<int> heights; ///< the entries of each column, diagonal included
};

/// Chooses the cheaper of a minimum-degree order, which suits meshes, and a band order, which suits wide stencils.
/// The `deferred` unknowns come after all those they are coupled with. The tree is in postorder, tallest child last.
EliminationTree PlanElimination(const SparseGraph& graph, const std::vector<bool>& deferred);

/// The inverse of a permutation.
std::vector<int> PlacesIn(const std::vector<int>& order);

} // namespace kiv
