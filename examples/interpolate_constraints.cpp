// Bends space so that scattered points reach their targets and one slope is prescribed, then looks between the points.
#include "KIVMathMarshSolverFactories.h"
#include "KIVRef.h"
#include "KIVZMDOutput.h"
#include "PointClouds.h"

#include <cstdio>
#include <memory>

namespace {

/// The deformation to recover: it lifts z by a wave along x.
double Lift(const KIVMathPoint& p) {
    return 0.1 * std::sin(3 * p.x);
}

} // namespace

int main() {
    KIVZMDOutput::SetDestination(nullptr);

    constexpr int kCount = 500;
    const auto constraints = KIVRef<KIVIMathMarshPPCArray>::Adopt(CreateMarshPPCArray(kCount + 1));
    int index = 0;
    for (const KIVMathPoint& p : support::RandomCube(kCount))
        constraints->SetConstraint(index++, {p, p + KIVMathVector(0, 0, Lift(p))});
    // At this point on the face x = 0, the derivative of the moved position along x.
    const KIVMathPoint side(0, 0.5, 0.5);
    constraints->SetConstraint(index, {side, KIVMathVector(1, 0, 0.3), 1, 0, 0});

    const std::unique_ptr<KIVMathMarshSolver> solver(CreateKIVMathMarshSolver(nullptr, nullptr));
    solver->Load(constraints.Get());
    if (solver->SolveTI(3, 1e-9) != 0) return 1;

    const KIVMathPoint middle(0.5, 0.5, 0.5);
    KIVMathVector displacement, slope;
    if (solver->GetResult()->Evaluate(middle, displacement) != 0) return 1;
    if (solver->GetResult()->EvaluateDerivative(side, 1, 0, 0, slope) != 0) return 1;

    std::printf("A deformation through %d targets and one slope:\n", kCount);
    std::printf("  lift in the middle of the cube: %.6f (exact: %.6f)\n", displacement.z, Lift(middle));
    std::printf("  slope at the side:              %.6f (prescribed: 0.3)\n", slope.z);
    return std::abs(displacement.z - Lift(middle)) < 1e-4 && std::abs(slope.z - 0.3) < 1e-9 ? 0 : 1;
}
