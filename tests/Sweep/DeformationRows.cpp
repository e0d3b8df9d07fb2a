/*
 * Builds a volume deformation that should drop the input's points onto z = 0, runs it and returns
 * the deformed coordinates, or kRefused when either step gives a nonzero code. The misuse check
 * starts from the same problem but passes null, NAN and undersized arguments and compares the
 * codes.
 */
#include "Deformations.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using support::DeformationProblem;

// The patch must lie flat. The box is wider than it, so that there are free voxels too.
DeformationProblem Flattening(const Input& input) {
    DeformationProblem problem;
    problem.box = {};
    problem.maxPointsPerLeaf = 12;
    problem.depth = 1;
    problem.refine = true;
    for (const KIVMathPoint& point : input.points) {
        problem.Add(point, {point.x, point.y, 0});
        // For size 2, a point (1, 1, 0) takes the box from (-1, -1, -2) to (3, 3, 2).
        for (const double side : {-1, 1}) problem.box.AddInside(point + side * input.size * KIVMathVector(1, 1, 1));
    }
    return problem;
}

Outcome Deform(const Input& input) {
    const DeformationProblem problem = Flattening(input);
    const auto deformer = problem.Initialize();
    DeformationProblem::PointMap deformed;
    if (deformer->Run() != 0 || deformer->ApplyDeformation(deformed, nullptr) != 0) return kRefused;
    std::vector<double> coordinates;
    // Reading by index puts the coordinates in the input's order, whatever order the map keeps.
    for (int index = 0; index < input.Count(); ++index)
        for (const double x : deformed.at(index)) coordinates.push_back(x);
    return coordinates;
}

void MisuseDeformation(const Input& input) {
    const DeformationProblem problem = Flattening(input);
    // A deformer for each case, so that settings from one do not reach the next.
    const auto create = [&] {
        return std::unique_ptr<KIVMathVolumeDeformation>(
            KIVMathVolumeDeformation::Create(problem.points, -1, -1, true, -1));
    };
    DeformationProblem::PointMap deformed;
    KIVMathMarshFunction* none = nullptr;

    auto deformer = create();
    EXPECT_EQ(deformer->GetDeformation(&none), 1);
    deformer->Initialize(&none, nullptr, 0, 0, nullptr);
    EXPECT_EQ(deformer->Run(), 1);
    EXPECT_EQ(deformer->ApplyDeformation(deformed, nullptr), 1);

    const std::vector<int> tooFewLabels(1);
    const std::vector<bool> tooFewFlags(1);
    // With or without targets, one label and one flag must not stop the run.
    for (const bool withTargets : {true, false}) {
        deformer = create();
        deformer->SetDualPts(withTargets ? &problem.targets : nullptr, &tooFewLabels);
        deformer->Initialize(&none, &problem.box, NAN, NAN, &tooFewFlags);
        EXPECT_EQ(deformer->Run(), 0);
        EXPECT_EQ(deformer->ApplyDeformation(deformed, nullptr), 0);
    }
}

const Rows kRows{{"VolumeDeformation", Deform, MisuseDeformation}};

} // namespace
} // namespace sweep
