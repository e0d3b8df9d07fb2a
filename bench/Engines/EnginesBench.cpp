/*
 * Times two engines: the sampler that picks a tenth of a point cloud, by grid, by farthest point
 * or by both, and the step that computes new points for a curve. Each benchmark keeps the last
 * status and checks the result after the timed loop.
 */
#include "Errors.h"
#include "HatCurve.h"
#include "KIVPointSampler.h"
#include "PeakMemory.h"
#include "PointClouds.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void Sample(benchmark::State& state, bool farthest, bool grid) {
    const support::PeakMemory memory(state);
    std::vector<KIVMathPoint> points = support::FibonacciSphere(static_cast<int>(state.range(0)));
    std::vector<bool> flags;
    int status = 0;
    // The sampler is a temporary, so its construction and destruction are timed too.
    for (auto _ : state) status = KIVPointSampler(&points, 0.1, farthest, grid).GetSampledFlags(flags);

    // Of 100,000 points the target is 10,000. With the grid 8,000 to 10,000 are accepted, without
    // it exactly 10,000.
    const std::ptrdiff_t count = std::count(flags.begin(), flags.end(), true), target = state.range(0) / 10;
    if (status != 0 || count > target || count < (grid ? target * 8 / 10 : target))
        state.SkipWithError("wrong sample size");
}

void InMilliseconds(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The case name is left empty because Name replaces the whole name.
BENCHMARK_CAPTURE(Sample, , false, true)->Name("Sampler/Grid")->Arg(100'000)->Arg(1'000'000)->Apply(InMilliseconds);
BENCHMARK_CAPTURE(Sample, , true, true)
    ->Name("Sampler/GridFarthest")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Apply(InMilliseconds);
BENCHMARK_CAPTURE(Sample, , true, false)->Name("Sampler/Farthest")->Arg(10'000)->Arg(1'000'000)->Apply(InMilliseconds);

void Newton(benchmark::State& state) {
    constexpr int kSubSetSize = 200;
    support::HatCurve curve(static_cast<int>(state.range(0)), kSubSetSize);
    int status = 0;
    for (auto _ : state) status = curve.ComputeNewPoints();

    double slope = 0;
    // The first and last indices are left out of the check, so j runs from 1 to 198.
    for (int j = 1; j < kSubSetSize - 1; ++j) slope = support::Worst(slope, std::abs(curve.Slope(j, 0)));
    if (status != 0 || !(slope < 1e-4)) state.SkipWithError("not the least-squares fit");
}
BENCHMARK(Newton)->Name("Engines/Newton")->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
