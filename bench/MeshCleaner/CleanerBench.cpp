/*
 * Times the cleaning of a triangulated sphere and of a flat sheet. Both go through Clean, which
 * rebuilds the input for each pass, runs the cleaner and hands back the last mesh, so that each
 * benchmark can check what its shape must keep.
 */
#include "KIVSurfMeshCleaner.h"
#include "PeakMemory.h"
#include "PolyMeshes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/// Times Create and Run with a tolerance of 1e-3 of the diagonal, and gives the cleaned mesh.
support::TriangleMesh Clean(benchmark::State& state, const support::TriangleMesh& input, double diagonal) {
    const support::PeakMemory memory(state);
    KIVRef<KIVIPolyMesh> mesh;
    for (auto _ : state) {
        // Run works on the mesh itself, so each pass needs an uncleaned one, and building it is
        // kept out of the time.
        state.PauseTiming();
        mesh = support::ToPolyMesh(input);
        state.ResumeTiming();
        const std::unique_ptr<KIVSurfMeshCleaner> cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
        cleaner->SetMinimumEdgeLength(1e-4 * diagonal);
        if (cleaner->Run(1e-3 * diagonal, true) != 0) state.SkipWithError("Run failed");
    }
    support::TriangleMesh cleaned = support::FromPolyMesh(*mesh);
    state.counters["triangles_left"] = cleaned.NbTriangles();
    return cleaned;
}

// Turns the wanted number of triangles into cells along a side. For 20,000 at 12 a cell, the root
// of 1666.7 is 40.8, rounded to 41, which makes 20,172 triangles.
int Cells(const benchmark::State& state, double trianglesPerCell) {
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)) / trianglesPerCell)));
}

void Sphere(benchmark::State& state) {
    // The diagonal is that of the cube of side 2 around the unit sphere.
    const support::TriangleMesh cleaned = Clean(state, support::SphereMesh(Cells(state, 12)), 2 * std::sqrt(3.0));
    const double volumeRatio = support::EnclosedVolume(cleaned) / (4 * KIVPI / 3);
    if (!support::IsTopologicalSphere(cleaned) || !(std::abs(volumeRatio - 1) < 0.01) || cleaned.NbTriangles() > 10000)
        state.SkipWithError("not a coarser sphere");
}
BENCHMARK(Sphere)->Name("Cleaner/Sphere")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void Flat(benchmark::State& state) {
    const int cells = Cells(state, 2);
    const support::TriangleMesh cleaned =
        Clean(state, support::Sheet(cells, cells, cells, cells, 0), cells * std::sqrt(2.0));
    // A square of 100 cells a side has 400 vertices on its border. Just that many must be left,
    // with the area unchanged.
    if (cleaned.NbVertices() != 4 * cells || !(std::abs(support::SurfaceArea(cleaned) / (cells * cells) - 1) < 1e-9))
        state.SkipWithError("not the border of the square");
}
BENCHMARK(Flat)->Name("Cleaner/Flat")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
