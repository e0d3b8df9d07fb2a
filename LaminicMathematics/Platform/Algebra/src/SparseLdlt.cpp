/*
 * Factorises a sparse symmetric matrix and solves with the factors. Factorize checks the arrays,
 * builds the graph of couplings, has an elimination order planned from it and groups the columns
 * into supernodes. The numerical pass takes these in order, and updates travel from child to
 * parent on a stack sized beforehand. Solving only reads the factor and keeps its vectors local to
 * the call.
 */
#include "SparseLdlt.h"

#include "DenseLdlt.h"
#include "EliminationTree.h"
#include "LargeArrays.h"
#include "VectorKernels.h"

#include <new>
#include <numeric>
#include <utility>

namespace kiv {
namespace {

using Index = std::ptrdiff_t;

// The share of stored zeros that a supernode may reach by taking in one more column.
constexpr int kNarrowSupernode = 16;
constexpr double kNarrowZeroShare = 0.4;
constexpr double kWideZeroShare = 0.08;

/// The caller's lower triangle.
struct Input {
    int size;
    const int* rowStarts;
    const int* columns;
    const double* values;

    bool IsValid(int entries) const {
        if (size < 1 || !rowStarts || !columns || !values) return false;
        if (rowStarts[0] != 0 || rowStarts[size] != entries) return false;
        if (!std::is_sorted(rowStarts, rowStarts + size + 1)) return false;
        for (int row = 0; row < size; ++row) {
            for (int k = rowStarts[row]; k < rowStarts[row + 1]; ++k) {
                // Columns count from 1 and rows from 0: row 2 may hold columns 1 to 3, where 3 is
                // its diagonal.
                if (columns[k] < 1 || columns[k] > row + 1) return false;
            }
        }
        return true;
    }

    /// Calls visit(row, column, value), both from 0, for each entry that is not zero.
    template <class Visitor>
    void ForEachEntry(Visitor visit) const {
        for (int row = 0; row < size; ++row) {
            for (int k = rowStarts[row]; k < rowStarts[row + 1]; ++k) {
                // The graph and the permuted matrix are both built through this filter, so an
                // explicit zero causes no fill.
                if (values[k] != 0.0) visit(row, columns[k] - 1, values[k]);
            }
        }
    }

    /// Calls visit(row, column) once for each coupled pair, even if its entry is repeated.
    template <class Visitor>
    void ForEachCoupling(Visitor visit) const {
        // Rows come in increasing order, so remembering the last row per column is enough to find
        // repeats, even among unsorted columns: entries (2,0), (2,1), (2,0) give two couplings.
        std::vector<int> lastRow(size, -1);
        ForEachEntry([&](int row, int column, double) {
            if (column != row && std::exchange(lastRow[column], row) != row) visit(row, column);
        });
    }
};

// Counts, then fills, listing each coupling under both its ends. Counts go one slot up so that
// their partial sums become the starts: couplings (1,0) and (2,0) count as 0, 2, 1, 1, which gives
// starts 0, 2, 3, 4.
SparseGraph GraphOf(const Input& input) {
    SparseGraph graph;
    graph.starts.assign(input.size + std::size_t{1}, 0);
    input.ForEachCoupling([&](int row, int column) {
        ++graph.starts[row + 1];
        ++graph.starts[column + 1];
    });
    std::partial_sum(graph.starts.begin(), graph.starts.end(), graph.starts.begin());
    graph.neighbours.resize(graph.starts.back());
    std::vector<std::int64_t> next = graph.starts;
    input.ForEachCoupling([&](int row, int column) {
        graph.neighbours[next[row]++] = column;
        graph.neighbours[next[column]++] = row;
    });
    return graph;
}

// A diagonal that is absent and one stored as 0 are treated alike.
std::vector<bool> ZeroDiagonals(const Input& input) {
    std::vector<bool> zero(input.size, true);
    input.ForEachEntry([&](int row, int column, double) {
        if (row == column) zero[row] = false;
    });
    return zero;
}

/// The lower triangle by columns, in the order of elimination.
struct PermutedMatrix {
    std::vector<int> starts;
    std::vector<int> rows;
    std::vector<double> values;

    PermutedMatrix(const Input& input, const std::vector<int>& places) : starts(input.size + std::size_t{1}, 0) {
        // An entry goes to whichever of its two unknowns is eliminated first: places 5 and 2 make
        // it row 5 of column 2. Repeated entries stay apart until Assemble adds them.
        input.ForEachEntry([&](int i, int j, double) { ++starts[std::min(places[i], places[j]) + 1]; });
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        rows.resize(starts.back());
        values.resize(starts.back());
        std::vector<int> next = starts;
        input.ForEachEntry([&](int i, int j, double value) {
            const int k = next[std::min(places[i], places[j])]++;
            rows[k] = std::max(places[i], places[j]);
            values[k] = value;
        });
    }
};

/// Consecutive columns of L that share their rows and are stored as one dense panel.
struct Supernode {
    int first = 0;
    int width = 0;
    int below = 0;        // the number of rows under its own columns
    int parent = -1;      // the first of those rows
    Index rowsOffset = 0; // where those rows are listed
    Index panelOffset = 0;

    int End() const { return first + width; }
    int Height() const { return width + below; }
    // A lower triangle with its diagonal: 3 rows below take 6 values. The product is formed as
    // Index because it can exceed an int.
    Index UpdateSize() const { return Index{below} * (below + 1) / 2; }
};

/// Chains a column to the one before it when that stores few zeros: wide panels run at the speed of dense products.
std::vector<Supernode> FindSupernodes(const EliminationTree& tree) {
    std::vector<Supernode> supernodes;
    double entries = 0.0; // the true ones of the last supernode
    const auto extendsLast = [&](int column) {
        if (column == 0 || tree.parents[column - 1] != column) return false;
        const int height = tree.heights[column];
        // The column before has just this column's rows and its own diagonal, so joining stores no
        // further zeros.
        if (tree.heights[column - 1] == height + 1) return true;
        const double width = supernodes.back().width + 1;
        // Panel columns grow by one towards the left: with height 4 and width 3 they store 4 + 5 +
        // 6 = 15 values. If the two earlier columns have 9 true entries, 15 - 9 - 4 = 2 are zeros,
        // within the 6 that a share of 0.4 allows.
        const double stored = width * (height + (width - 1.0) / 2.0);
        return stored - entries - height <= (width <= kNarrowSupernode ? kNarrowZeroShare : kWideZeroShare) * stored;
    };
    for (int column = 0; column < std::ssize(tree.order); ++column) {
        if (!extendsLast(column)) {
            supernodes.push_back({.first = column});
            entries = 0.0;
        }
        ++supernodes.back().width;
        // Overwritten by each column that joins, since the last one's rows include all that the
        // earlier ones have below it.
        supernodes.back().below = tree.heights[column] - 1;
        supernodes.back().parent = tree.parents[column];
        entries += tree.heights[column];
    }
    return supernodes;
}

/// The children of a supernode are the end of the waiting list, from the place returned.
std::size_t FirstChild(const Supernode& node, const std::vector<const Supernode*>& waiting) {
    // A child may hang on any column of the node, so the test is against its end: for columns 4 to
    // 6, parents 4, 5 and 6 all qualify.
    std::size_t first = waiting.size();
    while (first > 0 && waiting[first - 1]->parent < node.End()) --first;
    return first;
}

/// The most values that wait at one time in the stack of updates.
Index PeakStackSize(const std::vector<Supernode>& supernodes) {
    std::vector<const Supernode*> waiting;
    Index size = 0;
    Index peak = 0;
    for (const Supernode& node : supernodes) {
        // Children leave before the node's own update arrives, just as in Factorize. The stack is
        // allocated once at this peak, so the two must keep the same order.
        for (const std::size_t first = FirstChild(node, waiting); waiting.size() > first; waiting.pop_back()) {
            size -= waiting.back()->UpdateSize();
        }
        if (node.below > 0) waiting.push_back(&node);
        size += node.UpdateSize();
        peak = std::max(peak, size);
    }
    return peak;
}

// Fronts are gathered by adding, into storage that is uninitialised or holds an earlier front.
// What lies above the diagonal is left as it was.
void ClearLower(DenseBlock block) {
    for (Index j = 0; j < block.columns; ++j) std::fill(block.Column(j) + j, block.Column(j) + block.rows, 0.0);
}

} // namespace

/// The multifrontal method. Each supernode gathers its columns of A and the updates of its children into a dense front,
/// factorises its own columns, and leaves the rest of the front as an update for its parent. In postorder the waiting
/// updates form a stack.
class SparseLdlt::Factor {
public:
    // Members are initialised in the order of their declaration, so FindSupernodes reads
    // tree.order before it is moved away.
    explicit Factor(EliminationTree tree) : _supernodes(FindSupernodes(tree)), _order(std::move(tree.order)) {
        Index rowCount = 0;
        Index valueCount = 0;
        for (Supernode& node : _supernodes) {
            // Each exchange returns the total so far and advances it: 3 and then 2 rows below give
            // offsets 0 and 3.
            node.rowsOffset = std::exchange(rowCount, rowCount + node.below);
            node.panelOffset = std::exchange(valueCount, valueCount + Index{node.Height()} * node.width);
        }
        _rows.reserve(rowCount);
        _panels = UninitialisedArray(valueCount);
    }

    int Size() const { return static_cast<int>(_order.size()); }

    bool Factorize(const Input& input) {
        const PermutedMatrix matrix(input, PlacesIn(_order));
        Index mostBelow = 0;
        for (const Supernode& node : _supernodes) mostBelow = std::max<Index>(mostBelow, node.below);
        // One square block serves all supernodes in turn, because PushUpdate copies out what the
        // parent needs.
        const auto restStorage = UninitialisedArray(mostBelow * mostBelow);
        Workspace work(Size(), PeakStackSize(_supernodes));

        for (const Supernode& node : _supernodes) {
            const DenseBlock rest(restStorage.get(), node.below, node.below);
            const std::size_t firstChild = FirstChild(node, work.waiting);
            // Rows are listed first, since Assemble and PopUpdate take their places in the front
            // from them. All updates must be in before the panel is factorised, as elimination
            // needs complete columns.
            ListRows(node, matrix, firstChild, work);
            Assemble(node, matrix, rest, work);
            while (work.waiting.size() > firstChild) PopUpdate(Panel(node), rest, work);

            // Fewer pivots than columns means that one was refused; the half-filled factor is then
            // given up.
            if (FactorPanel(Panel(node), {.allowNegative = true}) < node.width) return false;
            SubtractSchurComplement(Panel(node), rest);
            if (node.below > 0) PushUpdate(node, rest, work);
        }
        return true;
    }

    // Works in the order of elimination: with _order 2, 0, 1, x[0] is taken from rhs[2] and goes
    // back there at the end.
    void Solve(double* rhs) const {
        std::vector<double> x(Size());
        std::vector<double> front(Size());
        for (int k = 0; k < Size(); ++k) x[k] = rhs[_order[k]];

        const auto substitute = [&](const Supernode& node, auto sweep) {
            // The node's values and those of its rows below are gathered into one contiguous
            // front, then both are written back, so that the forward sweep reaches the ancestors.
            const std::span<const int> rows = RowsBelow(node);
            std::copy_n(&x[node.first], node.width, front.data());
            for (int i = 0; i < node.below; ++i) front[node.width + i] = x[rows[i]];
            sweep(Panel(node), front.data());
            std::copy_n(front.data(), node.width, &x[node.first]);
            for (int i = 0; i < node.below; ++i) x[rows[i]] = front[node.width + i];
        };
        for (const Supernode& node : _supernodes) substitute(node, ForwardSubstitute);
        // In reverse, parents come before their children, which need the final values of the rows
        // below them.
        for (auto node = _supernodes.rbegin(); node != _supernodes.rend(); ++node) substitute(*node, BackSubstitute);

        for (int k = 0; k < Size(); ++k) rhs[_order[k]] = x[k];
    }

private:
    struct Workspace {
        Workspace(int size, Index stackSize)
            : listedBy(size, -1), frontPlaces(size), updates(UninitialisedArray(stackSize)), top(updates.get()) {}

        std::vector<int> listedBy;    // per row, the first column of the last supernode that listed it
        std::vector<int> frontPlaces; // per row, its place in the current front
        std::vector<int> childPlaces;
        std::vector<const Supernode*> waiting; // the supernodes whose update is on the stack
        std::unique_ptr<double[]> updates;     // their lower triangles, packed by columns
        // the first free place in `updates`, which must be declared earlier as it initialises this
        double* top;
    };

    // A writable view even from a const method, since a constant unique_ptr does not make its
    // values constant.
    DenseBlock Panel(const Supernode& node) const {
        return {_panels.get() + node.panelOffset, node.Height(), node.width};
    }

    std::span<const int> RowsBelow(const Supernode& node) const {
        return {_rows.data() + node.rowsOffset, static_cast<std::size_t>(node.below)};
    }

    // Gathers the rows below from the node's entries of A and from its children's updates. Their
    // number must come to node.below, because the offsets were laid out before any row was listed.
    void ListRows(const Supernode& node, const PermutedMatrix& matrix, std::size_t firstChild, Workspace& work) {
        const auto list = [&](int row) {
            if (row >= node.End() && std::exchange(work.listedBy[row], node.first) != node.first) _rows.push_back(row);
        };
        for (int k = matrix.starts[node.first]; k < matrix.starts[node.End()]; ++k) list(matrix.rows[k]);
        for (std::size_t child = firstChild; child < work.waiting.size(); ++child) {
            for (const int row : RowsBelow(*work.waiting[child])) list(row); // _rows is reserved: it does not move
        }
        // PopUpdate relies on this order: a child's ascending rows then get ascending places, so
        // its lower triangle lands in the lower triangle of the front.
        std::sort(_rows.begin() + node.rowsOffset, _rows.end());
    }

    void Assemble(const Supernode& node, const PermutedMatrix& matrix, DenseBlock rest, Workspace& work) const {
        // The node's columns come first, then the rows below: columns 4 and 5 with rows 7 and 9
        // get places 0, 1, 2 and 3. Other rows keep stale places, which must not be used.
        std::iota(work.frontPlaces.begin() + node.first, work.frontPlaces.begin() + node.End(), 0);
        int place = node.width;
        for (const int row : RowsBelow(node)) work.frontPlaces[row] = place++;

        const DenseBlock panel = Panel(node);
        ClearLower(panel);
        ClearLower(rest);
        for (int j = 0; j < node.width; ++j) {
            for (int k = matrix.starts[node.first + j]; k < matrix.starts[node.first + j + 1]; ++k) {
                panel(work.frontPlaces[matrix.rows[k]], j) += matrix.values[k];
            }
        }
    }

    void PopUpdate(DenseBlock panel, DenseBlock rest, Workspace& work) const {
        const Supernode& child = *work.waiting.back();
        std::vector<int>& places = work.childPlaces;
        places.clear();
        for (const int row : RowsBelow(child)) places.push_back(work.frontPlaces[row]);

        work.top -= child.UpdateSize();
        const double* value = work.top;
        for (int j = 0; j < child.below; ++j) {
            // The rest block starts at place `width`. With width 2 and places 1 and 3, the first
            // column goes to panel column 1, at rows 1 and 3, and the second to column 1 of the
            // rest, at row 1.
            const bool inPanel = places[j] < panel.columns;
            const Index shift = inPanel ? 0 : panel.columns;
            double* column = (inPanel ? panel : rest).Column(places[j] - shift);
            for (int i = j; i < child.below; ++i) column[places[i] - shift] += *value++;
        }
        work.waiting.pop_back();
    }

    static void PushUpdate(const Supernode& node, DenseBlock rest, Workspace& work) {
        // Each column is copied from its diagonal down, so 3 rows give 3 + 2 + 1 values, in the
        // order PopUpdate reads them.
        for (Index j = 0; j < rest.columns; ++j) {
            work.top = std::copy(rest.Column(j) + j, rest.Column(j) + rest.rows, work.top);
        }
        work.waiting.push_back(&node);
    }

    std::vector<Supernode> _supernodes;
    // The caller's unknown at each place of the elimination.
    std::vector<int> _order;
    // The rows below each supernode, ascending within it. ListRows appends them during the
    // factorisation, so an object can be factorised only once.
    std::vector<int> _rows;
    std::unique_ptr<double[]> _panels;
};

SparseLdlt::SparseLdlt() = default;
// Defined here because deleting a Factor needs its complete type.
SparseLdlt::~SparseLdlt() = default;

int SparseLdlt::Factorize(int n, int entries, const int* rowStarts, const int* columns, const double* values) {
    // Dropped before anything can fail, so that Solve then reports kBadInput instead of using old
    // factors. It also frees their memory for the new ones.
    _factor.reset();
    const Input input{n, rowStarts, columns, values};
    if (!input.IsValid(entries)) return kBadInput;
    try {
        auto factor = std::make_unique<Factor>(PlanElimination(GraphOf(input), ZeroDiagonals(input)));
        if (!factor->Factorize(input)) return kSingular;
        // Reached only when every pivot has passed, so _factor is either complete or null.
        _factor = std::move(factor);
        return 0;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

int SparseLdlt::Solve(int n, double* x) const {
    if (!_factor || n != _factor->Size() || !x) return kBadInput;
    try {
        _factor->Solve(x);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // Checked afterwards, so x has already been overwritten when this reports kSingular.
    return AllFinite(x, n) ? 0 : kSingular;
}

int SparseLdlt::MultiSolve(int n, int count, double* const* rightHandSides) const {
    if (!rightHandSides || count < 1) return kBadInput;
    // Stops at the first failure: if the second of three pointers is null, the first vector is
    // solved and the third is left untouched.
    for (int k = 0; k < count; ++k) {
        if (const int code = Solve(n, rightHandSides[k]); code != 0) return code;
    }
    return 0;
}

} // namespace kiv
