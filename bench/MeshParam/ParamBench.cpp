/*
 * Times the flattening of a spherical cap, with its mesh in the given or in a shuffled order, and
 * refuses a result with folds or overlaps.
 */
#include "Flattening.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

void Flatten(benchmark::State& state, bool shuffled) {
    // Two triangles a cell: 20,000 give 100 cells a side, 200,000 give 316.
    const auto cells = static_cast<int>(std::lround(std::sqrt(state.range(0) / 2.0)));
    const support::TriangleMesh cap = support::SphericalCap(cells);
    const support::PeakMemory memory(state);
    support::Flattening flat(shuffled ? support::Shuffled(cap) : cap);
    int code = 0;
    for (auto _ : state) code = flat.op.Run(nullptr);
    if (code != 0 || flat.CountFolds() > 0 || flat.Overlaps()) state.SkipWithError("the cap is not flattened cleanly");
}
BENCHMARK_CAPTURE(Flatten, , false)->Name("Param/Cap")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Flatten, , true)->Name("Param/ShuffledCap")->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
