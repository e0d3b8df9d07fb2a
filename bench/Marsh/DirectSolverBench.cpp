/*
 * Times the direct solver on dense and on sparse systems, and the evaluation of the function that
 * it gives. The solve benchmarks share TimeSolves, which takes the points and the solving call and
 * checks that the data are met. A hand-written loop over as many pairs gives the evaluation
 * something to be compared with.
 */
#include "MarshProblems.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

using namespace support;

// Shared by Evaluate and KernelSum so that both go through the same number of pairs: 20,000 points
// times 4000 centres are 80 million a pass.
constexpr int kEvaluationCount = 20000;

/// Times creating, loading, solving and deleting, and checks the last result.
template <class Solve>
void TimeSolves(benchmark::State& state, const std::vector<KIVMathPoint>& points, Solve solve) {
    const PinpointArray array = Pinpoints(points, Ripples);
    // Declared outside the loop because each solver is deleted at the end of its pass, and the
    // last result is still needed for the check.
    KIVRef<const KIVMathMarshFunction> result;
    for (auto _ : state) {
        const auto solver = DirectSolver(array);
        solver->SetMute(1);
        solve(*solver);
        result = solver->GetResult();
    }
    if (!(MaxError(result.Get(), points, Ripples) < 1e-9)) state.SkipWithError("the data are not interpolated");
}

void DenseSolve(benchmark::State& state) {
    const PeakMemory memory(state);
    TimeSolves(state, RandomCube(static_cast<int>(state.range(0))), [](auto& solver) { solver.SolveTI(2, 1e-9); });
}
BENCHMARK(DenseSolve)->Name("Marsh/DirectSolve")->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(DenseSolve)->Name("Marsh/SmallSolve")->Arg(50)->Unit(benchmark::kMicrosecond);

void SparseSolve(benchmark::State& state) {
    constexpr double kNeighbours = 500;
    const PeakMemory memory(state);
    const int count = static_cast<int>(state.range(0));
    // For 7000 points the support is 2 * sqrt(500 / 7000), about 0.53. Its cap holds 0.53^2 / 4,
    // about 0.071 of the sphere, which is some 500 points.
    const double support = 2 * std::sqrt(kNeighbours / count); // a cap of chord s holds s^2 / 4 of the unit sphere
    TimeSolves(state, FibonacciSphere(count),
               [=](auto& solver) { solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, support, 1), 1, 1e-9); });
}
BENCHMARK(SparseSolve)->Name("Marsh/SparseSolve")->Arg(7000)->Unit(benchmark::kMillisecond);

// The solve comes before the loop and is not timed. GetResult is called for each point, so its
// cost is included.
void Evaluate(benchmark::State& state) {
    const auto solver = DirectSolver(Pinpoints(RandomCube(static_cast<int>(state.range(0))), Ripples));
    solver->SolveTI(2, 1e-9);
    const auto points = RandomCube(kEvaluationCount, 2);
    std::vector<KIVMathVector> values(points.size());
    for (auto _ : state)
        for (std::size_t i = 0; i < points.size(); ++i) values[i] = ValueAt(solver->GetResult(), points[i]);

    double worst = 0;
    for (std::size_t i = 0; i < points.size(); ++i) worst = Worst(worst, (values[i] - Ripples(points[i])).Norm());
    // The bound is far looser than in TimeSolves, since these points lie between the data, where
    // the function only approximates the field.
    if (!(worst < 0.02)) state.SkipWithError("the function is far from the field that it samples");
}
BENCHMARK(Evaluate)->Name("Marsh/Evaluate")->Arg(4000)->Unit(benchmark::kMillisecond);

/// The yardstick of Evaluate: the bare vectorised loop over as many pairs.
void KernelSum(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Random random;
    std::vector<double> columns(6 * count);
    for (double& value : columns) value = random.Uniform();
    // The six columns lie one after the other, coordinates first, then weights. With 4000 centres,
    // y starts at 4000 and a at 12,000.
    const double *x = columns.data(), *y = x + count, *z = y + count, *a = z + count, *b = a + count, *c = b + count;
    const auto points = RandomCube(kEvaluationCount, 2);
    for (auto _ : state)
        for (const KIVMathPoint& p : points) {
            double u = 0, v = 0, w = 0;
#pragma omp simd reduction(+ : u, v, w)
            // The reduction allows the three sums to be split over vector lanes, which changes the
            // order of the additions and so the rounding.
            for (int j = 0; j < count; ++j) {
                const double dx = p.x - x[j], dy = p.y - y[j], dz = p.z - z[j];
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                u += r * a[j];
                v += r * b[j];
                w += r * c[j];
            }
            // Without a use of the sums the compiler could drop the whole loop.
            benchmark::DoNotOptimize(u + v + w);
        }
}
BENCHMARK(KernelSum)->Name("Reference/KernelSum")->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
