#include "HermiteData.h"
#include "KIVPUMMarshSolver.h"
#include "MultiResolutionProblems.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

using namespace support;

void PartitionOfUnity(benchmark::State& state) {
    const PeakMemory memory(state);
    const auto points = RandomCube(static_cast<int>(state.range(0)));
    const PinpointArray array = Pinpoints(points, Ripples);
    KIVRef<const KIVMathMarshFunction> result;
    for (auto _ : state) {
        const std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolverPUM(nullptr, nullptr));
        solver->Load(array.Get());
        solver->SolveTI(2, 1e-9);
        result = solver->GetResult();
    }
    if (!(MaxError(result.Get(), points, Ripples) < 1e-7)) state.SkipWithError("the data are not interpolated");
}
BENCHMARK(PartitionOfUnity)
    ->Name("Marsh/PartitionOfUnity")
    ->Arg(10000)
    ->Arg(100000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// Hermite data of a closed surface, 5,000 points: the whole solve, then the check of its derivative constraints alone,
/// which the solve ends with and which judges every slope that two domains share. The values lie at the slopes' points,
/// or 1e-4 beside them, as in a rescan. The slopes are three pinpoints, or one linear constraint on the normal slope.
void PartitionOfUnityHermite(benchmark::State& state) {
    constexpr double kTolerance = 1e-9, kApart = 1e-4;
    const bool checkAlone = state.range(0) != 0, normal = state.range(2) != 0;
    const std::vector<Oriented> points = BumpySphere(5000);
    const Sites sites = state.range(1) != 0 ? SitesApart(points, kApart) : Sites{};
    const PinpointArray array = normal ? HermiteValues(points, sites) : HermitePinpoints(points, sites);
    const auto slopes = NormalSlopes(points);
    KIVPUMMarshSolver solver(nullptr, nullptr);
    solver.Load(array.Get());
    if (normal) solver.Load(slopes.Get());
    bool met = solver.SolveTI(2, kTolerance) == 0;
    for (auto _ : state) {
        if (checkAlone) {
            met = solver.MeetsDerivativeConstraints(kTolerance, 1);
        } else {
            solver.Init();
            solver.Load(array.Get());
            if (normal) solver.Load(slopes.Get());
            met = solver.SolveTI(2, kTolerance) == 0;
        }
    }
    if (!met) state.SkipWithError("the Hermite data are refused");
}
BENCHMARK(PartitionOfUnityHermite)
    ->Name("Marsh/PartitionOfUnityHermite")
    ->ArgNames({"check", "apart", "normal"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void MultiResolution(benchmark::State& state) {
    constexpr double kTolerance = 1e-3;
    const PeakMemory memory(state);
    const int count = static_cast<int>(state.range(0));
    const auto points = FibonacciSphere(count);
    const double radius = 0.2 * std::sqrt(20000.0 / count); // the same number of spacings at any size
    KIVRef<const KIVMathMarshFunction> result;
    for (auto _ : state) {
        const auto fit = Approximation(points, Ripple, radius, kTolerance);
        result = fit->Run() == 0 ? fit->GetResult() : nullptr;
    }
    const double error = MaxError(result.Get(), points, AlongX(Ripple));
    state.counters["error"] = error;
    if (!(error <= 3 * kTolerance)) state.SkipWithError("the data are not approximated");
}
BENCHMARK(MultiResolution)->Name("Marsh/MultiResolution")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
