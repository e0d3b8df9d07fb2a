/*
 * Times the solving of plates through pins, from scratch, again after a change of one value, and
 * with points bound to a plane, and then the evaluation of a plate. The solves end with the same
 * check that the plate is done and meets its pins. The evaluation benchmark compares an exact
 * function with its quick form, whichever of the two is timed.
 */
#include "KIVMathPlateBuilders.h"
#include "PeakMemory.h"
#include "Plates.h"

#include <benchmark/benchmark.h>

using namespace support;

namespace {

constexpr int kNbQueries = 256;
constexpr double kQuickTolerance = 1e-6;

int Count(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void CheckFit(benchmark::State& state, const PlateFit& fit, const PlatePins& pins) {
    if (!fit->IsDone() || !(WorstMiss(fit.Function(), pins) < 1e-7)) state.SkipWithError("the plate misses its pins");
}

void Solve(benchmark::State& state) {
    const PeakMemory memory(state);
    const PlatePins pins = WavePins(JitteredUVGrid(Count(state)));
    PlateFit fit(pins);
    for (auto _ : state) fit.Solve(2);
    CheckFit(state, fit, pins);
}
BENCHMARK(Solve)->Name("Plate/Solve")->Arg(4000)->Unit(benchmark::kMillisecond);

void SolveAgain(benchmark::State& state) {
    PlatePins pins = WavePins(JitteredUVGrid(Count(state)));
    const auto array = PinArray(pins);
    PlateFit fit;
    fit.Load(array);
    // The first solve is not timed; the loop measures only what solving again costs.
    fit.Solve(2);
    for (auto _ : state) {
        // The value is changed in the pins and in the loaded array alike. The solver works from
        // the array and CheckFit from the pins, so the two must agree.
        pins[0].ChangeValue().z += 0.001;
        array->SetValue(0, pins[0].Value());
        fit->SolveTIAgain();
    }
    CheckFit(state, fit, pins);
}
BENCHMARK(SolveAgain)->Name("Plate/SolveAgain")->Arg(4000)->Unit(benchmark::kMillisecond);

void LinearScalar(benchmark::State& state) {
    constexpr int kNbRows = 200;
    const PlatePins pins = WavePins(JitteredUVGrid(Count(state)));
    const PlatePoints uvs = JitteredUVGrid(kNbRows, 2);
    const KIVMathPlane plane({0, 0, 0}, {1, 2, 3});
    std::vector<KIVMathPoint> points;
    // The points are the wave negated. The plate follows the wave, so a point plus the plate's
    // value comes close to the origin, through which the plane passes, and the constraints do not
    // fight the pins.
    for (const KIVMathPoint2D& uv : uvs) points.emplace_back(-PlateWave(uv));

    PlateFit fit(pins);
    fit.Load(Own(CreateLScalarCArrayWithPlane(uvs.data(), kNbRows, points.data(), plane, 0, 0)));
    for (auto _ : state) fit.Solve(2);
    CheckFit(state, fit, pins);
    double worst = 0;
    // The plate's value is a displacement, so it is added to the point before the distance to the
    // plane is taken.
    for (int i = 0; i < kNbRows; ++i) worst = Worst(worst, plane.DistanceTo(points[i] + fit.Function().Eval(uvs[i])));
    if (!(worst < 1e-8)) state.SkipWithError("a point is off its plane");
}
BENCHMARK(LinearScalar)->Name("Plate/LinearScalar")->Arg(500)->Unit(benchmark::kMillisecond);

void Evaluate(benchmark::State& state, bool timeQuick) {
    const auto exact = RandomPlate(3, Count(state));
    const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(kQuickTolerance);
    // Both functions are built in either case, and only this choice decides which one the loop
    // calls.
    const KIVMathPlateFunction& timed = timeQuick ? *quick : *exact;
    const PlatePoints queries = JitteredUVGrid(kNbQueries, 2);
    for (auto _ : state)
        for (const KIVMathPoint2D& uv : queries) benchmark::DoNotOptimize(timed.Eval(uv));
    // Lets the library report evaluations per second, with 256 of them in each pass.
    state.SetItemsProcessed(state.iterations() * kNbQueries);
    if (!(WorstGap(*quick, *exact, queries) < kQuickTolerance)) state.SkipWithError("the two evaluators disagree");
}
BENCHMARK_CAPTURE(Evaluate, exact, false)->Name("Plate/Evaluate")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Evaluate, quick, true)->Name("Plate/QuickEvaluate")->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
