// Recovers a cylinder from 200 of its points and a guess that is 4 degrees and 10 % off.
#include "Cylinders.h"
#include "KIVHYVBestCylinder.h"
#include "KIVZMDOutput.h"

#include <cstdio>

int main() {
    KIVZMDOutput::SetDestination(nullptr);
    support::Cylinder cylinder(2, 200);
    const KIVMathLine exact = cylinder.Axis();
    const KIVMathVector across = exact.GetDirection().AnyOrthogonal();
    // Adding 0.07 of a unit vector at right angles tilts the direction by atan 0.07, about 4
    // degrees.
    const KIVMathVector guess = (exact.GetDirection() + 0.07 * exact.GetDirection().Cross(across)).Normalized();

    // The origin is moved by 0.2, a tenth of the radius, and the radius 2.2 is a tenth too large.
    // The points are passed by address, so the cylinder has to outlive the fit.
    const std::unique_ptr<KIVHYVBestCylinder> fit(CreateBuildBestCylinder(
        &cylinder.points, exact.GetOrigin() + 0.2 * across, guess, 2.2, across, KIVGetDefaultTolerance(), nullptr));
    fit->SetNbPoints(200);
    fit->Run();

    // This declares found as a copy and known as a reference.
    const KIVMathVector found = fit->GetAxis().GetDirection(), &known = exact.GetDirection();
    std::printf("The cylinder through 200 points:\n");
    std::printf("  radius %.9f (exact: 2)\n", fit->GetRadius());
    std::printf("  axis %.6f %.6f %.6f (exact: %.6f %.6f %.6f)\n", found.x, found.y, found.z, known.x, known.y,
                known.z);
    return cylinder.Error(*fit) < 1e-6 ? 0 : 1;
}
