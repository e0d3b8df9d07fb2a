#pragma once

#include "TriangleMeshes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Every exported operator is one row of a table, and every row meets the same bad inputs and the same threads.
namespace sweep {

/// A small curved patch, healthy or damaged in one way. A row makes its operator's data from whichever form suits it.
struct Input {
    std::string name;
    std::vector<KIVMathPoint> points;
    /// The same points, with those of the patch's triangles whose vertices exist.
    support::TriangleMesh mesh;
    /// The width of the patch, by which a row scales its tolerances and radii.
    double size = 1;

    int Count() const { return static_cast<int>(points.size()); }
};

/// The numbers that an operator reported as a success, which must all be finite; nothing when it gave a failure code.
using Outcome = std::optional<std::vector<double>>;
constexpr std::nullopt_t kRefused = std::nullopt;

enum class Threads {
    Independent, ///< distinct objects may run at once
    SharedArena, ///< one thread at a time among all rows of this kind
    OpenMP,      ///< independent, but ThreadSanitizer cannot follow its runtime
};

struct Operator {
    std::string name;
    /// Runs a fresh operator from creation to result, always to the same numbers. A KIVError counts as a refusal.
    std::function<Outcome(const Input&)> run;
    /// Given the healthy input: passes null pointers, calls out of order, stops through the progress callback, and
    /// expects what the header promises.
    std::function<void(const Input&)> misuse;
    Threads threads = Threads::Independent;
};

/// Adds rows to the table, as a constant at namespace scope.
struct Rows {
    Rows(std::initializer_list<Operator> rows);
};

/// The coordinates of a point or a vector, as an outcome.
template <class Triple>
std::vector<double> Coordinates(const Triple& triple) {
    return {triple.x, triple.y, triple.z};
}

} // namespace sweep
