/*
 * Times the approximation of a waved surface and of a helix by splines, with and without a
 * criterion of its own, and the evaluation of the surface function alone. Each approximation is
 * set up once and performed in every pass; the last result is then read back and measured against
 * the exact function, and a miss marks the benchmark as failed. The evaluation benchmark records
 * the calls of one approximation and replays them, which shows how much of the surface time goes
 * into the callback.
 */
#include "Approximations.h"

#include <benchmark/benchmark.h>

using namespace support;

namespace {

constexpr double kWaveNumber = 60;
constexpr double kTolerance = 1e-7;

/// Keeps the arguments of every call, to make the same calls again.
struct RecordedFunction : SurfaceFunction {
    struct Call {
        int isoCode, orderU, orderV;
        double isoValue;
        std::vector<double> parameters;
    };

    explicit RecordedFunction(SurfaceFunction function) : SurfaceFunction(std::move(function)) {}

    int Evaluate(const double* U, const double* V, int* isoCode, double* isoValue, int* count, double* parameters,
                 int* orderU, int* orderV, double* results) override {
        // The parameters are copied, count of them, so that the replay does not depend on the
        // caller's array.
        calls.push_back({*isoCode, *orderU, *orderV, *isoValue, {parameters, parameters + *count}});
        return SurfaceFunction::Evaluate(U, V, isoCode, isoValue, count, parameters, orderU, orderV, results);
    }

    std::vector<Call> calls;
};

void Surface(benchmark::State& state) {
    const int maxPatches = static_cast<int>(state.range(0));
    SurfaceFunction waves = Waves(kWaveNumber, kWaveNumber);
    const auto approx = Approximator(waves, kTolerance, maxPatches);
    for (auto _ : state) approx->Perform();

    const SplineSurface surface = ReadSurface(*approx, maxPatches);
    state.counters["patches"] = NbPatches(surface);
    // The negated comparison also refuses a distance that is not a number, which a plain "greater
    // than" would let through.
    if (!approx->IsDone() || !(MaxDistance(surface, waves) <= kTolerance)) state.SkipWithError("tolerance missed");
}
BENCHMARK(Surface)->Name("Approx/Surface")->Arg(400)->Unit(benchmark::kMillisecond);

void CallbackOnly(benchmark::State& state) {
    SurfaceFunction waves = Waves(kWaveNumber, kWaveNumber);
    RecordedFunction recorded(waves);
    // The wave number, tolerance and patch limit are those of Surface, so that the recorded calls
    // are the ones that it makes.
    if (Approximator(recorded, kTolerance, static_cast<int>(state.range(0)))->Perform() != 0)
        state.SkipWithError("no surface");

    // One buffer takes the results of every replayed call in turn, so it has to hold those of the
    // largest.
    double results[3 * 50];
    for (auto _ : state)
        for (RecordedFunction::Call& call : recorded.calls) {
            int count = static_cast<int>(call.parameters.size());
            // The replay calls the bare function. Calling the recorder would append to the list
            // that the loop is running over. U and V are not recorded, hence the null pointers.
            waves.Evaluate(nullptr, nullptr, &call.isoCode, &call.isoValue, &count, call.parameters.data(),
                           &call.orderU, &call.orderV, results);
            benchmark::DoNotOptimize(results);
        }
    state.counters["calls"] = static_cast<double>(recorded.calls.size());
}
BENCHMARK(CallbackOnly)->Name("Approx/CallbackOnly")->Arg(400)->Unit(benchmark::kMillisecond);

void Curve(benchmark::State& state) {
    const int nbTurns = static_cast<int>(state.range(0)), maxSegments = 2 * nbTurns; // about one segment a turn
    CurveFunction helix = Helix();
    // For 1000 turns the parameter runs from 0 to 2000 pi, with at most 2000 segments.
    const std::unique_ptr<KIVMathApproxX> approx(CreateKIVMathApproxX({0, 2 * KIVPI * nbTurns}, &helix));
    approx->SetTolerance(3, 1, kTolerance);
    approx->SetDegree(14, maxSegments, 1);
    for (auto _ : state) approx->Perform();

    const SplineCurve curve = ReadCurve(*approx, 3, 1, maxSegments);
    state.counters["segments"] = NbSpans(curve);
    if (!approx->IsDone() || !(MaxDistance(curve, helix, 0, 997) <= kTolerance))
        state.SkipWithError("tolerance missed");
}
BENCHMARK(Curve)->Name("Approx/Curve")->Arg(1000)->Unit(benchmark::kMillisecond);

void Criterion(benchmark::State& state) {
    constexpr int kMaxPatches = 400;
    constexpr double kPointTolerance = 1e-6;
    // The argument is the number of grid points, so it should be a perfect square: 10000 gives a
    // side of 100, and any fraction of the root would be cut off.
    const int side = static_cast<int>(std::sqrt(state.range(0)));
    SurfaceFunction waves = Waves(kWaveNumber, kWaveNumber);
    const auto criterion = GridCriterion(waves, side, kPointTolerance, 0, 1);
    // The approximator still gets the tighter kTolerance of 1e-7, while the criterion and the
    // final check work with 1e-6.
    const auto approx = Approximator(waves, kTolerance, kMaxPatches);
    approx->SetCriterion(criterion.get());
    for (auto _ : state) approx->Perform();

    const SplineSurface surface = ReadSurface(*approx, kMaxPatches);
    state.counters["patches"] = NbPatches(surface);
    // The distance is measured with the same side as the criterion was given.
    if (!approx->IsDone() || !(MaxDistance(surface, waves, side) < kPointTolerance))
        state.SkipWithError("criterion missed");
}
BENCHMARK(Criterion)->Name("Approx/Criterion")->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
