#include "EliminationTree.h"

#include "EigenHeaders.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>

#include <algorithm>
#include <limits>
#include <numeric>

namespace kiv {
namespace {

constexpr int kMaxUnorderedSize = 32;        // no order can save what it costs to find
constexpr double kMaxOrderedFill = 0.5;      // a denser matrix fills in entirely whatever the order
constexpr double kMaxUnrivalledGrowth = 8.0; // of the entries from A to L, under which a band is good enough

std::vector<int> NaturalOrder(int n) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<int> MinimumDegreeOrder(const SparseGraph& graph) {
    const int n = graph.Size();
    Eigen::SparseMatrix<float> pattern(n, n);
    pattern.resizeNonZeros(std::ssize(graph.neighbours) / 2 + n);
    int count = 0;
    for (int node = 0; node < n; ++node) {
        for (const int neighbour : graph.Neighbours(node)) {
            if (neighbour < node) pattern.innerIndexPtr()[count++] = neighbour;
        }
        pattern.innerIndexPtr()[count++] = node;
        pattern.outerIndexPtr()[node + 1] = count;
    }
    std::fill_n(pattern.valuePtr(), count, 1.0F);

    Eigen::AMDOrdering<int>::PermutationType permutation;
    Eigen::AMDOrdering<int>()(pattern.selfadjointView<Eigen::Upper>(), permutation);
    return {permutation.indices().data(), permutation.indices().data() + n};
}

/// Appends the connected component of `root` to `order`, breadth first.
void AppendComponent(const SparseGraph& graph, int root, std::vector<char>& seen, std::vector<int>& order) {
    seen[root] = 1;
    order.push_back(root);
    for (std::size_t next = order.size() - 1; next < order.size(); ++next) {
        for (const int neighbour : graph.Neighbours(order[next])) {
            if (seen[neighbour]) continue;
            seen[neighbour] = 1;
            order.push_back(neighbour);
        }
    }
}

/// Reverse Cuthill-McKee, each component being swept from the far end of a first sweep.
std::vector<int> BandOrder(const SparseGraph& graph) {
    std::vector<char> seen(graph.Size(), 0);
    std::vector<int> order;
    for (int node = 0; node < graph.Size(); ++node) {
        if (seen[node]) continue;
        const std::size_t first = order.size();
        AppendComponent(graph, node, seen, order);
        const int farthest = order.back();
        for (; order.size() > first; order.pop_back()) seen[order.back()] = 0;
        AppendComponent(graph, farthest, seen, order);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

/// The multiplications of a factorisation, up to a constant.
double Work(const std::vector<int>& heights) {
    return std::accumulate(heights.begin(), heights.end(), 0.0,
                           [](double sum, double height) { return sum + height * height; });
}

/// Upper bounds of the column heights of an order: each row of L lies between its first entry in A and the diagonal.
std::vector<int> EnvelopeHeights(const SparseGraph& graph, const std::vector<int>& order) {
    const std::vector<int> places = PlacesIn(order);
    std::vector<int> heights(order.size() + 1, 0);
    for (int row = 0; row < graph.Size(); ++row) {
        int first = row;
        for (const int neighbour : graph.Neighbours(order[row])) first = std::min(first, places[neighbour]);
        ++heights[first];
        --heights[row + 1];
    }
    std::partial_sum(heights.begin(), heights.end(), heights.begin());
    return heights;
}

/// The same factor with every subtree on consecutive columns, and the tallest child next to its parent.
EliminationTree Postordered(const EliminationTree& tree) {
    const int n = static_cast<int>(tree.order.size());
    std::vector<int> subtreeSizes(n, 1);
    std::vector<int> tallestChild(n, -1);
    for (int column = 0; column < n; ++column) {
        const int parent = tree.parents[column];
        if (parent < 0) continue;
        subtreeSizes[parent] += subtreeSizes[column];
        int& tallest = tallestChild[parent];
        if (tallest < 0 || tree.heights[column] >= tree.heights[tallest]) tallest = column;
    }

    // From the roots down, each subtree takes the end of what is still free in the range of its parent.
    EliminationTree result = tree;
    std::vector<int> places(n);
    std::vector<int> freeEnd(n);
    int rootsEnd = n;
    for (int column = n - 1; column >= 0; --column) {
        const int parent = tree.parents[column];
        int& place = places[column];
        if (parent >= 0 && tallestChild[parent] == column) {
            place = places[parent] - 1;
        } else {
            int& end = parent < 0 ? rootsEnd : freeEnd[parent];
            place = end - 1;
            end -= subtreeSizes[column];
        }
        freeEnd[column] = place - (tallestChild[column] < 0 ? 0 : subtreeSizes[tallestChild[column]]);
        result.order[place] = tree.order[column];
        result.parents[place] = parent < 0 ? -1 : places[parent];
        result.heights[place] = tree.heights[column];
    }
    return result;
}

/// The last ancestor of `column` in a forest that grows at its roots, which point to themselves. Shortens the path.
int RootOf(int column, std::vector<int>& ancestors) {
    while (ancestors[column] != column) {
        ancestors[column] = ancestors[ancestors[column]];
        column = ancestors[column];
    }
    return column;
}

/// Liu's method: each row adopts the trees of the earlier columns in which it has an entry.
std::vector<int> ParentsOf(const SparseGraph& graph, const std::vector<int>& order) {
    const std::vector<int> places = PlacesIn(order);
    std::vector<int> parents(graph.Size(), -1);
    std::vector<int> ancestors = NaturalOrder(graph.Size());
    for (int row = 0; row < graph.Size(); ++row) {
        for (const int neighbour : graph.Neighbours(order[row])) {
            if (places[neighbour] > row) continue;
            const int root = RootOf(places[neighbour], ancestors);
            if (root != row) parents[root] = ancestors[root] = row;
        }
    }
    return parents;
}

/// The method of Gilbert, Ng and Peyton, on a tree in postorder. Each row of L is a subtree. Give +1 to its leaves, and
/// -1 to where consecutive leaves meet and to the parent of its root: the sum under a column is 1 just if it is inside.
std::vector<int> HeightsOf(const SparseGraph& graph, const EliminationTree& tree) {
    const int n = graph.Size();
    const std::vector<int> places = PlacesIn(tree.order);
    std::vector<int> heights(n, 0);
    std::vector<char> hasChild(n, 0);
    std::vector<int> ancestors = NaturalOrder(n);
    std::vector<int> lastLeaves(n, -1);
    for (int column = 0; column < n; ++column) {
        if (!hasChild[column]) ++heights[column]; // its own row has no other entry
        for (const int neighbour : graph.Neighbours(tree.order[column])) {
            const int row = places[neighbour];
            if (row < column) continue;
            // A column that is no leaf of this row meets the previous one in itself, and its two marks cancel.
            ++heights[column];
            if (lastLeaves[row] >= 0) --heights[RootOf(lastLeaves[row], ancestors)];
            lastLeaves[row] = column;
        }
        if (const int parent = tree.parents[column]; parent >= 0) {
            heights[parent] += heights[column] - 1;
            ancestors[column] = parent;
            hasChild[parent] = 1;
        }
    }
    return heights;
}

EliminationTree TreeOf(const SparseGraph& graph, const std::vector<int>& order) {
    EliminationTree tree = Postordered({order, ParentsOf(graph, order), std::vector<int>(order.size(), 0)});
    tree.heights = HeightsOf(graph, tree);
    return tree;
}

} // namespace

std::vector<int> PlacesIn(const std::vector<int>& order) {
    std::vector<int> places(order.size());
    for (int place = 0; place < std::ssize(order); ++place) places[order[place]] = place;
    return places;
}

EliminationTree PlanElimination(const SparseGraph& graph, const std::vector<bool>& deferred) {
    const auto withDeferredLast = [&](std::vector<int> order) {
        std::stable_partition(order.begin(), order.end(), [&](int node) { return !deferred[node]; });
        return order;
    };
    const int n = graph.Size();
    const auto couplings = static_cast<double>(graph.neighbours.size());
    if (n <= kMaxUnorderedSize || couplings > kMaxOrderedFill * n * n) {
        return Postordered(TreeOf(graph, withDeferredLast(NaturalOrder(n))));
    }

    const std::vector<int> band = withDeferredLast(BandOrder(graph));
    const std::vector<int> envelope = EnvelopeHeights(graph, band);
    const double bandGrowth = std::accumulate(envelope.begin(), envelope.end(), 0.0) / (couplings / 2.0 + n);
    const bool fitsMinimumDegree = 2.0 * (couplings + 2.0 * n) < std::numeric_limits<int>::max(); // its workspace
    if (bandGrowth > kMaxUnrivalledGrowth && fitsMinimumDegree) {
        const EliminationTree tree = TreeOf(graph, withDeferredLast(MinimumDegreeOrder(graph)));
        if (Work(tree.heights) <= Work(envelope)) return Postordered(tree);
    }
    return Postordered(TreeOf(graph, band));
}

} // namespace kiv
