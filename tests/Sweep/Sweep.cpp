/*
 * Collects the operators that the row constants register and puts each one through the same
 * checks. Damaged builds every input from one patch, so points and mesh stay consistent, and
 * Attempt turns a KIVError into a refusal. A row must succeed on the healthy patch, may refuse a
 * bad one, and must not report a number that is not finite. The thread test then compares
 * concurrent results with those of a later run on one thread.
 */
#include "Sweep.h"

#include "KIVError.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace sweep {
namespace {

using Points = std::vector<KIVMathPoint>;

constexpr int kCells = 7;
// With 8 vertices in a row this is 3 * 8 + 3 = 27, the fourth vertex of the fourth row, away from
// the border like its successor 28.
constexpr int kInnerVertex = 3 * (kCells + 1) + 3;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A static inside a function is created at first use, so rows can register from other files in
// whatever order their constants are constructed.
std::vector<Operator>& Table() {
    static std::vector<Operator> table;
    return table;
}

// The damage may change points or drop them from the end. Dropping one from the middle would
// renumber the rest, and the triangles kept would join the wrong points. With two points left no
// triangle survives.
Input Damaged(std::string name, const std::function<void(Points&)>& damage, double size = 1) {
    const support::TriangleMesh patch = support::GridMesh(kCells, kCells, [size](double s, double t) {
        return KIVMathPoint(size * KIVMathVector(s, t, 0.3 * s * t + 0.2 * std::sin(3 * s)));
    });
    Points points;
    for (int vertex = 0; vertex < patch.NbVertices(); ++vertex) points.push_back(patch.Point(vertex));
    damage(points);

    std::vector<int> triangles;
    for (auto corners = patch.triangles.begin(); corners != patch.triangles.end(); corners += 3)
        if (*std::max_element(corners, corners + 3) < std::ssize(points))
            triangles.insert(triangles.end(), corners, corners + 3);
    // The points are copied, not moved, because MakeMesh reads them in a later initialiser.
    return {std::move(name), points, support::MakeMesh(points, triangles), size};
}

Input Healthy(double size = 1) {
    const auto nothing = [](Points&) {};
    return Damaged("healthy, of size " + testing::PrintToString(size), nothing, size);
}

// Points with the same x also coincide afterwards.
void PutOnALine(Points& points) {
    for (KIVMathPoint& point : points) point = {point.x, 2 * point.x, 0};
}

// Doubles near 1e9 are about 1e-7 apart, so the patch keeps its shape but loses its finer digits.
void MoveFarAway(Points& points) {
    for (KIVMathPoint& point : points) point += {1e9, -1e9, 1e9};
}

std::vector<Input> BadInputs() {
    return {
        Damaged("empty", [](Points& p) { p.clear(); }),
        Damaged("one point", [](Points& p) { p.resize(1); }),
        Damaged("two points", [](Points& p) { p.resize(2); }),
        Damaged("one duplicate", [](Points& p) { p[kInnerVertex] = p[kInnerVertex + 1]; }),
        Damaged("all duplicates",
                [](Points& p) {
                    // The number of points is unchanged, so all triangles stay, each with zero
                    // area.
                    p.assign(p.size(), {0.5, 0.5, 0.5});
                }),
        Damaged("collinear", PutOnALine),
        Damaged("NaN in the first x", [](Points& p) { p[0].x = kNaN; }),
        Damaged("NaN in an inner z", [](Points& p) { p[kInnerVertex].z = kNaN; }),
        Damaged("infinity in an inner y", [](Points& p) { p[kInnerVertex].y = kInfinity; }),
        Damaged("minus infinity in the last z", [](Points& p) { p.back().z = -kInfinity; }),
        Damaged("far from the origin", MoveFarAway),
        Healthy(1e-9),
        Healthy(1e9),
    };
}

// Any other exception passes through; on a thread of its own it would end the program.
Outcome Attempt(const Operator& row, const Input& input) {
    try {
        return row.run(input);
    } catch (const KIVError&) {
        return kRefused;
    }
}

bool AllFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

class ExportedOperator : public testing::TestWithParam<std::size_t> {
protected:
    const Operator& _row = Table()[GetParam()];
};

TEST_P(ExportedOperator, RefusesBadInputOrGivesFiniteResults) {
    // Called without Attempt, so that an exception fails the test, and a row that refuses
    // everything cannot pass.
    const Outcome healthy = _row.run(Healthy());
    ASSERT_TRUE(healthy && !healthy->empty() && AllFinite(*healthy));

    for (const Input& input : BadInputs()) {
        SCOPED_TRACE(input.name);
        const Outcome outcome = Attempt(_row, input);
        EXPECT_TRUE(!outcome || AllFinite(*outcome));
    }
}

TEST_P(ExportedOperator, SurvivesMisuse) {
    _row.misuse(Healthy());
}

// GoogleTest evaluates the range when it is initialised, after the constants of all files have
// filled the table.
INSTANTIATE_TEST_SUITE_P(Sweep, ExportedOperator, testing::Range<std::size_t>(0, Table().size()),
                         [](const auto& row) { return Table()[row.param].name; });

// Each independent row runs on two threads, and the rows that share the arena one after another on one more.
TEST(Sweep, OperatorsOnDifferentThreadsGiveTheirSoloResults) {
    const Input input = Healthy();
    // Lane 0 is for the arena; each independent row adds two lanes, and OpenMP rows join none.
    std::vector<std::vector<const Operator*>> lanes(1);
    for (const Operator& row : Table()) {
        if (row.threads == Threads::SharedArena) lanes[0].push_back(&row);
        if (row.threads == Threads::Independent) lanes.insert(lanes.end(), 2, {&row});
    }

    // Sized before the threads start: each writes to its own element, so no lock is needed.
    std::vector<std::vector<Outcome>> outcomes(lanes.size());
    std::vector<std::jthread> threads;
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        threads.emplace_back([&, lane] {
            for (const Operator* row : lanes[lane]) outcomes[lane].push_back(Attempt(*row, input));
        });
    }
    // Destroying the threads joins them, which must happen before the outcomes are read.
    threads.clear();

    for (std::size_t lane = 0; lane < lanes.size(); ++lane)
        for (std::size_t k = 0; k < lanes[lane].size(); ++k)
            EXPECT_EQ(outcomes[lane][k], Attempt(*lanes[lane][k], input)) << lanes[lane][k]->name;
}

} // namespace

Rows::Rows(std::initializer_list<Operator> rows) {
    Table().insert(Table().end(), rows);
}

} // namespace sweep
