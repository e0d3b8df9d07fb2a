/*
 * Times the fitting of a cylinder, of a plane through points and of a plane from normals, on data
 * whose exact answer is known. The plane estimators are created once and reused in all passes,
 * while the cylinder fit starts afresh in each.
 */
#include "Cylinders.h"
#include "KIVBuildAveragePlane.h"
#include "PointClouds.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<KIVBuildAveragePlane> PlaneEstimator() {
    return std::unique_ptr<KIVBuildAveragePlane>(CreateBuildAveragePlane(KIVGetDefaultTolerance(), 1));
}

void Cylinder(benchmark::State& state) {
    support::Cylinder cylinder(2, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each pass needs a new rough guess, or Run would start from a fit that is already solved.
        const auto fit = cylinder.RoughGuess();
        fit->Run();
        // The fit lives only within the pass, so it is checked here and the check is part of the
        // time.
        if (!(cylinder.Error(*fit) < 1e-6)) state.SkipWithError("not the cylinder");
    }
}
BENCHMARK(Cylinder)->Name("Estimators/Cylinder")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void Plane(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    KIVMathSetOfPoints points = support::RandomCube(count);
    // Puts every point on the plane z = x + y, whose normal is parallel to (1, 1, -1).
    for (KIVMathPoint& point : points) point.z = point.x + point.y;
    const auto estimator = PlaneEstimator();
    for (auto _ : state) estimator->Compute(&points, count, 1);
    // The cross product vanishes for parallel vectors, so either direction of the normal is
    // accepted.
    if (!estimator->IsDone() || !(estimator->GetPlane().GetNormal().Cross({1, 1, -1}).Norm() < 1e-9))
        state.SkipWithError("not the plane");
}
BENCHMARK(Plane)->Name("Estimators/Plane")->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void Normals(benchmark::State& state) {
    KIVMathSetOfVectors normals = support::Cone(static_cast<int>(state.range(0)), 60);
    KIVMathSetOfPoints points = support::RandomCube(100);
    const auto estimator = PlaneEstimator();
    for (auto _ : state) estimator->FromNormals(&normals, &points, 1e-6, nullptr);
    if (!estimator->IsDone() || !(std::abs(estimator->GetMaxAngle() - 60) < 1e-4)) state.SkipWithError("not the cone");
}
BENCHMARK(Normals)->Name("Estimators/Normals")->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
