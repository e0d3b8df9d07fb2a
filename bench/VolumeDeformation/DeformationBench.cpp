/*
 * Times Deform on one shifted sheet, built before the timed loop, and then checks the last result,
 * so that a wrong answer is reported as an error.
 */
#include "Deformations.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

void Sheet(benchmark::State& state) {
    const KIVMathVector shift(0.3, -0.2, 0.5);
    support::DeformationProblem problem = support::ShiftedSheet(static_cast<int>(state.range(0)), shift);
    problem.depth = 5;
    const support::PeakMemory memory(state);
    support::DeformationProblem::PointMap deformed;
    for (auto _ : state) deformed = problem.Deform();

    // Dividing by the length of the shift, about 0.62, makes this a relative error.
    const double error = problem.Error(deformed) / shift.Norm();
    state.counters["relative_error"] = error;
    // The 1 % stop of the solver leaves about 6 % at this depth.
    if (!(error < 0.1)) state.SkipWithError("the sheet missed its targets");
}
BENCHMARK(Sheet)->Name("Deformation/Sheet")->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
