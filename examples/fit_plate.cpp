// Fits a plate function through 49 samples of a wave, then compares the two between the samples.
// Given a folder, writes the surface and the samples there.
#include "KIVMathPlateSolver.h"
#include "KIVZMDOutput.h"
#include "ObjFile.h"
#include "Plates.h"

#include <cstdio>

int main(int argc, char** argv) {
    KIVZMDOutput::SetDestination(nullptr);
    const std::vector<KIVMathPoint2D> samples = support::JitteredUVGrid(49);
    KIVIMathPlatePPCArray* const pins = CreatePPCArray(49);
    for (int i = 0; i < 49; ++i) pins->SetPPC(i, {samples[i], support::PlateWave(samples[i]), 0, 0});

    KIVMathPlateSolver* const solver = CreateKIVMathPlateSolver();
    solver->Load(pins);
    solver->SolveTI(4, 1.0);
    // The probes below can turn this to false but never back to true, so one miss fails the
    // example while the others are still printed.
    bool isRight = solver->IsDone();

    std::printf("A plate of order 4 through 49 samples of sin 3u cos 2v:\n");
    // The first point names its type so that the type of the list can be deduced.
    for (const KIVMathPoint2D& uv : {KIVMathPoint2D(0.3, 0.3), {0.5, 0.6}, {0.7, 0.2}}) {
        const double fitted = solver->GetFunction()->Eval(uv).x, exact = support::PlateWave(uv).x;
        std::printf("  at (%.1f, %.1f): %.5f (exact: %.5f)\n", uv.x, uv.y, fitted, exact);
        // At (0.3, 0.3) the wave is sin 0.9 cos 0.6, about 0.6465, so the fit has to lie between
        // 0.6455 and 0.6475.
        isRight = isRight && std::abs(fitted - exact) < 1e-3;
    }

    if (argc > 1) {
        const auto surface = [&](double u, double v) {
            return KIVMathPoint(u, v, solver->GetFunction()->Eval({u, v}).x);
        };
        std::vector<KIVMathPoint> points;
        for (const KIVMathPoint2D& uv : samples) points.emplace_back(uv.x, uv.y, support::PlateWave(uv).x);
        support::WriteObj(std::filesystem::path(argv[1]) / "plate.obj", support::GridMesh(24, 24, surface, 0), points);
    }

    // The solver was loaded with the pins, so it goes first and the array is released after it.
    // Both follow the last use of the fitted function.
    RemoveKIVMathPlateSolver(solver);
    pins->Release();
    return isRight ? 0 : 1;
}
