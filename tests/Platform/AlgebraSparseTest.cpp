/*
 * Tests sparse LDL^T solvers, the elimination ordering and compressed-row products. A System
 * collects symmetric entries from meshes, point clouds or constraints, can renumber its unknowns
 * at random, and converts itself to the arrays that a solver factorizes. Its Times method makes
 * right-hand sides with a known solution, without going through those arrays. A solver must be
 * factorized before it solves, and returns zero on success or a code that tells bad input from a
 * singular matrix.
 */
#include "EliminationTree.h"
#include "KIVMathSparseMxNMatrix.h"
#include "KIVMathSparseSymMatrix.h"
#include "KIVNuvSkyLine.h"
#include "KIVNuvSparse.h"
#include "LinearSystems.h"
#include "PointClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace support;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A symmetric matrix as a list of entries, which add up.
struct System {
    // An off-diagonal pair is listed once, in either order, and stands for both (i, j) and (j, i).
    struct Entry {
        int i, j;
        double value;
    };
    int size = 0;
    std::vector<Entry> entries = {};

    /// Adds the energy weight (x_i - x_j)^2.
    void Link(int i, int j, double weight) {
        // The energy expands to weight * (x_i^2 - 2 x_i x_j + x_j^2). The cross term is split
        // between (i, j) and (j, i), which is why one entry of -weight is enough.
        entries.insert(entries.end(), {{i, i, weight}, {j, j, weight}, {i, j, -weight}});
    }

    System Shuffled() const {
        // Unknown i moves to places[i], so the matrix is the same up to numbering. A pair may end
        // up with i < j.
        const std::vector<int> places = Random().Permutation(size);
        System result{size};
        for (const auto [i, j, value] : entries) result.entries.push_back({places[i], places[j], value});
        return result;
    }

    std::vector<double> Times(const std::vector<double>& x) const {
        std::vector<double> y(size, 0.0);
        for (const auto [i, j, value] : entries) {
            y[i] += value * x[j];
            // Applies the mirrored coefficient, which a diagonal entry does not have.
            if (i != j) y[j] += value * x[i];
        }
        return y;
    }

    // Sorts the entries by row of the lower triangle into the arrays of the solver, with row
    // starts from 0 but columns from 1. Repeated entries stay separate and columns are not ordered
    // within a row, so the solver has to cope with both. For Link(0, 1, 3) on two unknowns, the
    // starts are 0, 1, 3, the columns 1, 2, 1 and the values 3, 3, -3.
    int Factorize(kiv::SparseLdlt& solver) const {
        std::vector<int> starts(size + 1, 0), columns(entries.size());
        std::vector<double> values(entries.size());
        // Counts go one place further than their row, so that the running sum turns them into the
        // start of each row.
        for (const Entry& entry : entries) ++starts[std::max(entry.i, entry.j) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        // A separate cursor for each row, because the starts themselves are still to be passed to
        // the solver.
        std::vector<int> next = starts;
        for (const auto [i, j, value] : entries) {
            const int k = next[std::max(i, j)]++;
            columns[k] = std::min(i, j) + 1;
            values[k] = value;
        }
        return solver.Factorize(size, starts.back(), starts.data(), columns.data(), values.data());
    }
};

/// The Laplacian of a triangulated square, held by one corner.
System Mesh(int side) {
    // Links alone give no energy to a constant vector, so the matrix would be singular without
    // this entry on the first node.
    System mesh{side * side, {{0, 0, 1.0}}};
    for (int node = 0; node < mesh.size; ++node) {
        const bool right = node % side + 1 < side, up = node + side < mesh.size;
        if (right) mesh.Link(node, node + 1, 1);
        if (up) mesh.Link(node, node + side, 2);
        if (right && up) mesh.Link(node, node + side + 1, 0.5);
    }
    return mesh;
}

/// Points of a sphere, linked within `radius`, with `diagonal` added in turn with the given sign.
System Cloud(int count, double radius, double diagonal, double oddSign = 1) {
    const auto points = FibonacciSphere(count);
    System cloud{count};
    for (int i = 0; i < count; ++i) {
        cloud.entries.push_back({i, i, i % 2 ? oddSign * diagonal : diagonal});
        for (int j = 0; j < i; ++j) {
            const double distance = (points[i] - points[j]).Norm();
            // The weight falls from 1 at no distance to 0 at the radius. A radius of 0 links
            // nothing, so the division is not reached and the matrix stays diagonal.
            if (distance < radius) cloud.Link(i, j, 1 - distance / radius);
        }
    }
    return cloud;
}

/// A mesh with multipliers, which have a zero diagonal and the fewest neighbours.
System ConstrainedMesh() {
    System system = Mesh(20);
    for (int node = 5; node < 400; node += 37) {
        // Multipliers are numbered after the 400 nodes, and each is tied to one node. Starting
        // with one of them in the elimination would meet its zero pivot.
        const int multiplier = system.size++;
        system.entries.insert(system.entries.end(), {{multiplier, node, 1.0}, {multiplier, multiplier, 0.0}});
    }
    return system;
}

TEST(SparseSolver, SolvesEveryKindOfPattern) {
    const struct {
        const char* name;
        System system;
    } cases[] = {{"one unknown", Mesh(1)},
                 {"small", Mesh(4)},
                 {"mesh", Mesh(120)},
                 {"diagonal", Cloud(100, 0, 2)},
                 {"many components", Cloud(500, 0.152, 1)},
                 {"wide stencil", Cloud(1200, 0.6, 1)},
                 {"dense", Cloud(300, 1.9, 1)},
                 {"indefinite", Cloud(600, 0.4, 100, -1)},
                 {"saddle point", ConstrainedMesh()}};
    for (const auto& [name, natural] : cases) {
        SCOPED_TRACE(name);
        // The natural numbering is easy on a solver, and the shuffled one makes it depend on its
        // own ordering.
        for (const System& system : {natural, natural.Shuffled()}) {
            KIVNuvSparse solver;
            ASSERT_EQ(system.Factorize(solver), 0);
            const auto first = RandomValues(system.size, 1), second = RandomValues(system.size, 2);
            auto x = system.Times(first), y = system.Times(second);
            // MultiSolve takes one pointer for each right-hand side and overwrites it with the
            // solution. Two different vectors reveal any mix-up between them.
            double* const both[] = {x.data(), y.data()};
            ASSERT_EQ(solver.MultiSolve(system.size, 2, both), 0);
            EXPECT_LT(Difference(x, first), 1e-9);
            EXPECT_LT(Difference(y, second), 1e-9);
        }
    }
}

TEST(SparseSolver, RefusesOnlyZeroAndNonFinitePivots) {
    KIVNuvSkyLine solver;
    double x[] = {1e-200, 1};
    // A tiny pivot is still valid: 1e-200 / 1e-200 gives 1. The parentheses keep the commas in the
    // braces from splitting the macro arguments.
    ASSERT_EQ((System{2, {{0, 0, 1e-200}, {1, 1, 1}}}).Factorize(solver), 0);
    ASSERT_EQ(solver.Solve(2, x), 0);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(solver.Solve(3, x), KIVNuvSkyLine::kBadInput);

    System floating{2}, emptyRow = Mesh(10), notFinite = Mesh(10);
    // The matrix is (3, -3), (-3, 3), whose second pivot is 3 - 9 / 3 = 0.
    floating.Link(0, 1, 3);
    // Adds an unknown without any entry, so its row is empty.
    ++emptyRow.size;
    notFinite.entries.push_back({50, 49, kNaN});
    for (const System& system : {floating, emptyRow, notFinite}) {
        EXPECT_EQ(system.Factorize(solver), KIVNuvSkyLine::kSingular);
    }
    // After the refusals, the solver no longer accepts the size 2 that it solved above.
    EXPECT_EQ(solver.Solve(2, x), KIVNuvSkyLine::kBadInput);
}

TEST(SparseSolver, RefusesMalformedArrays) {
    const struct {
        // Valid arrays would be the starts 0, 1, 3 and the columns 1, 1, 2. The cases are, in
        // turn, columns counted from 0, a column above the diagonal in the first row, starts that
        // do not begin at 0, and a start beyond the 3 coefficients.
        int starts[3], columns[3];
    } cases[] = {{{0, 1, 3}, {0, 0, 1}}, {{0, 2, 3}, {1, 2, 2}}, {{1, 2, 3}, {1, 1, 2}}, {{0, 4, 3}, {1, 1, 2}}};
    const double values[] = {2, 1, 2};
    for (const auto& [starts, columns] : cases) {
        EXPECT_EQ(KIVNuvSparse().Factorize(2, 3, starts, columns, values), KIVNuvSparse::kBadInput);
    }
}

TEST(SparseSolver, FillsAShuffledMeshFarLessThanItsBestBand) {
    constexpr int side = 150;
    std::vector<std::vector<int>> lists(side * side);
    for (const auto [i, j, value] : Mesh(side).Shuffled().entries) {
        if (i == j) continue;
        // The graph needs both directions of a link. Mesh links a pair at most once, so no
        // neighbour is repeated.
        lists[i].push_back(j);
        lists[j].push_back(i);
    }
    // Starts with the offset 0 and gains the end of each list, which makes one more offset than
    // there are nodes.
    kiv::SparseGraph graph{{0}, {}};
    for (const auto& list : lists) {
        graph.neighbours.insert(graph.neighbours.end(), list.begin(), list.end());
        graph.starts.push_back(std::ssize(graph.neighbours));
    }
    const auto heights = kiv::PlanElimination(graph, std::vector<bool>(lists.size())).heights;
    // In natural order the band is about `side` wide over side * side unknowns, or 3375000
    // coefficients. The plan must stay under a third of that, 1125000.
    EXPECT_LT(std::accumulate(heights.begin(), heights.end(), 0), side * side * side / 3);
}

// Columns count from 0 here, unlike those given to the solvers. The values are 1, 2, 3 and so on
// in storage order, and both lists must fit the sizes the matrix was constructed with.
void Fill(kiv::CompressedRows& matrix, const std::vector<int>& starts, const std::vector<int>& columns) {
    std::copy(starts.begin(), starts.end(), matrix.GetRowStarts());
    std::copy(columns.begin(), columns.end(), matrix.GetColumnIndexes());
    std::iota(matrix.GetValues(), matrix.GetValues() + matrix.GetNbCoef(), 1.0);
}

TEST(SparseMatrix, ProductsOverwriteEveryEntry) {
    const double x[] = {1, 10, 100, 1000};
    KIVMathSparseMxNMatrix a(3, 4, 3);
    Fill(a, {0, 2, 2, 3}, {2, 0, 2});
    std::vector<double> y(3, kNaN), z(4, kNaN);
    ASSERT_EQ(a.Multiply(x, y.data()), 0);
    ASSERT_EQ(a.MultiplyByTranspose(x, z.data(), 1), 0);
    // Row 0 is 1 * 100 + 2 * 1 = 102, with its columns out of order. Row 1 is empty and must still
    // be written as 0.
    EXPECT_EQ(y, (std::vector<double>{102, 0, 300}));
    EXPECT_EQ(z, (std::vector<double>{2, 0, 301, 0}));

    KIVMathSparseSymMatrix s(3, 4);
    Fill(s, {0, 1, 2, 4}, {0, 0, 1, 2}); // no diagonal entry in row 1
    ASSERT_EQ(s.Multiply(x, y.data()), 0);
    // Each stored coefficient off the diagonal acts twice: the 2 at (1, 0) gives 1 + 20 = 21 in
    // row 0 and 2 + 300 = 302 in row 1.
    EXPECT_EQ(y, (std::vector<double>{21, 302, 430}));

    // Reset clears the values but keeps the pattern, so place 2 is still (2, 1) and its mirror.
    s.Reset();
    s.GetValues()[2] = 1;
    ASSERT_EQ(s.Multiply(x, y.data()), 0);
    EXPECT_EQ(y, (std::vector<double>{0, 100, 10}));
}

} // namespace
