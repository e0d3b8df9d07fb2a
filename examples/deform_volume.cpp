// Finds the deformation of space that lays a tilted sheet flat, and applies it to a point beside the sheet.
#include "Deformations.h"
#include "KIVMathMarshFunction.h"
#include "KIVZMDOutput.h"

#include <cstdio>

int main() {
    KIVZMDOutput::SetDestination(nullptr);
    const support::DeformationProblem sheet = support::ShiftedSheet(80, {0, 0, 1}, 30);
    const KIVMathBox noEmptyVoxels;

    const std::unique_ptr<KIVMathVolumeDeformation> deformer(
        KIVMathVolumeDeformation::Create(sheet.points, 1000, 3, false, 4));
    deformer->SetDualPts(&sheet.targets, nullptr);
    deformer->Initialize(nullptr, &noEmptyVoxels, 0, 0, nullptr);
    std::unordered_map<int, std::array<double, 3>> deformed;
    KIVMathMarshFunction* field = nullptr;
    // The calls run from left to right and stop at the first non-zero status, so the deformation
    // is asked for only after a successful Run.
    if (deformer->Run() != 0 || deformer->ApplyDeformation(deformed, nullptr) != 0 ||
        deformer->GetDeformation(&field) != 0)
        return 1;

    // A tilt of 30 degrees turns the unit normal into (sin 30, 0, cos 30), which is (0.5, 0,
    // 0.866). Flattening stands it upright above the centre at z = 1, hence the expected (0, 0,
    // 2).
    const KIVMathPoint above(0.5, 0, std::sqrt(0.75)); // 1 along the normal from the centre
    KIVMathVector displacement;
    // The field yields a displacement, not a position, so it is added to the point.
    field->Evaluate(above, displacement);
    const KIVMathPoint moved = above + displacement;
    const double error = sheet.Error(deformed);
    std::printf("A sheet of %zu points, tilted by 30 degrees, laid flat at z = 1:\n", sheet.points.size());
    std::printf("  largest distance from a target: %.1e (exact: 0)\n", error);
    std::printf("  the point 1 above its centre goes to z = %.4f (exact: 2)\n", moved.z);
    return error < 2e-3 && moved.DistanceTo({0, 0, 2}) < 2e-3 ? 0 : 1;
}
