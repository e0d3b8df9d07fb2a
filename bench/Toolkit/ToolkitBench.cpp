/*
 * Times the conversion of spline pieces back to poles, for curves and surfaces, and the smoothing
 * of points on a helix. The conversions start from random splines that are cut into pieces before
 * the loop, so the poles they should give are known.
 */
#include "Smoothing.h"
#include "Splines.h"

#include <benchmark/benchmark.h>

using namespace support;

namespace {

constexpr int kDegree = 14;
constexpr int kContinuity = 2;

void CurveToPoles(benchmark::State& state) {
    Random random;
    const SplineCurve curve = RandomCurve(random, RandomKnots(random, kDegree, state.range(0), kContinuity), 3);
    const CurvePieces pieces(curve);
    SplineCurve result;
    for (auto _ : state) result = pieces.Convert();
    if (!(Difference(result.poles, curve.poles) < 1e-6)) state.SkipWithError("not the poles of the curve");
}
BENCHMARK(CurveToPoles)->Name("Toolkit/CurveToPoles")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void GridToPoles(benchmark::State& state) {
    Random random;
    // The same knots serve both directions, so the work grows with the square of the argument.
    const SplineKnots knots = RandomKnots(random, kDegree, state.range(0), kContinuity);
    const SplineSurface surface = RandomSurface(random, knots, knots);
    const SurfacePieces pieces(surface);
    SplineSurface result;
    for (auto _ : state) result = pieces.Convert();
    state.counters["error"] = Difference(result.poles, surface.poles);
    // The bound is a hundred times looser than for the curve; the counter shows the error actually
    // reached.
    if (!(Difference(result.poles, surface.poles) < 1e-4)) state.SkipWithError("not the poles of the surface");
}
BENCHMARK(GridToPoles)->Name("Toolkit/GridToPoles")->Arg(16)->Unit(benchmark::kMillisecond);

void Smooth(benchmark::State& state) {
    constexpr double kTolerance = 1e-3;
    const Smoothing smoothing({Helix(0.5)}, state.range(0), 10, kTolerance);
    for (auto _ : state) smoothing->Run();
    state.counters["degree"] = smoothing.Result().degree;
    // The poles are tested first, so that the distance is not measured on an empty result.
    if (smoothing.Result().poles.empty() || !(smoothing.MaxDistance() <= kTolerance))
        state.SkipWithError("the curve misses the points");
}
BENCHMARK(Smooth)->Name("Toolkit/Smooth")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
