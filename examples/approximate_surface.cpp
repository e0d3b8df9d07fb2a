// Approximates a torus by a C2 B-spline surface, and compares the error that is reported with the true one.
#include "Approximations.h"
#include "KIVZMDOutput.h"

#include <cstdio>

int main() {
    constexpr double kTolerance = 1e-8;
    constexpr int kMaxPatches = 16;
    KIVZMDOutput::SetDestination(nullptr);

    support::SurfaceFunction torus = support::Torus(); // a KIVMathApproxFunctionXY
    // The torus is declared first, so it outlives the approximation, which is given its address.
    const std::unique_ptr<KIVMathApproxXY> approx(CreateKIVMathApproxXY(nullptr, torus.u, torus.v, &torus));
    approx->SetTolerance(3, 1, kTolerance);
    approx->SetContinuity(2, 2);
    approx->SetDegrees(14, 14, kMaxPatches, 1, KIVMathApproxFunctionXY::kConstantV, 1);
    if (approx->Perform() != 0) return 1;

    const support::SplineSurface surface = support::ReadSurface(*approx, kMaxPatches);
    // The pair (3, 1) is the one given to SetTolerance, so the error read here belongs to that
    // tolerance.
    const double reported = approx->GetMaxError(3, 1), measured = support::MaxDistance(surface, torus);
    std::printf("A torus as %d patches of degrees %d x %d, for a tolerance of %g:\n", support::NbPatches(surface),
                surface.u.degree, surface.v.degree, kTolerance);
    std::printf("  error reported: %.1e (measured at 101 x 101 points: %.1e)\n", reported, measured);
    // The reported error has to bound the measured one as well as meet the tolerance: 4e-9
    // reported against 5e-9 measured returns 1, although both are below 1e-8.
    return measured <= reported && reported <= kTolerance ? 0 : 1;
}
