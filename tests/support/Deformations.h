#pragma once

#include "Errors.h"
#include "KIVMathBox.h"
#include "KIVMathQuaternion.h"
#include "KIVMathVolumeDeformation.h"

#include <memory>

namespace support {

/// The input of a volume deformation, and where every point should go.
struct DeformationProblem {
    using Points = std::vector<std::array<double, 3>>;
    using PointMap = std::unordered_map<int, std::array<double, 3>>;

    Points points;
    PointMap targets;
    std::vector<KIVMathPoint> expected;
    KIVMathBox box{{-5, -5, -5}, {5, 5, 5}};
    int maxPointsPerLeaf = 1000;
    int depth = 3;
    bool refine = false;
    int threadCount = 4;

    void Add(const KIVMathPoint& point, const KIVMathPoint& target) {
        targets[static_cast<int>(points.size())] = {target.x, target.y, target.z};
        points.push_back({point.x, point.y, point.z});
        expected.push_back(target);
    }

    /// An operator that is ready to run.
    std::unique_ptr<KIVMathVolumeDeformation> Initialize() const {
        std::unique_ptr<KIVMathVolumeDeformation> deformer(
            KIVMathVolumeDeformation::Create(points, maxPointsPerLeaf, depth, refine, threadCount));
        deformer->SetDualPts(&targets, nullptr);
        deformer->Initialize(nullptr, &box, 0, 0, nullptr);
        return deformer;
    }

    /// The deformed points; none after a failure.
    PointMap Deform() const {
        PointMap deformed;
        const auto deformer = Initialize();
        if (deformer->Run() == 0) deformer->ApplyDeformation(deformed, nullptr);
        return deformed;
    }

    /// The largest distance from where a point should be; infinite when one is missing.
    double Error(const PointMap& deformed) const {
        double worst = deformed.size() == points.size() ? 0 : INFINITY;
        for (const auto& [index, p] : deformed) worst = Worst(worst, expected[index].DistanceTo({p[0], p[1], p[2]}));
        return worst;
    }
};

/// For each node q of a size x size grid on [-5, 5]^2 in z = 0, the point source(q) with the target target(q).
template <class Source, class Target>
DeformationProblem SheetProblem(int size, Source source, Target target) {
    DeformationProblem problem;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const KIVMathPoint node(10.0 * i / (size - 1) - 5, 10.0 * j / (size - 1) - 5, 0);
            problem.Add(source(node), target(node));
        }
    return problem;
}

/// The sheet, tilted about y, must lie flat and move by the shift.
inline DeformationProblem ShiftedSheet(int size, const KIVMathVector& shift, double tiltDegrees = 0) {
    const KIVMath3x3Matrix tilt =
        KIVMathQuaternion::FromAxisAngle({0, 1, 0}, tiltDegrees * KIVDegreeToRadian).QuaternionToRotMatrix();
    return SheetProblem(
        size, [&](const KIVMathPoint& q) { return KIVMathPoint(tilt * q.AsVector()); },
        [&](const KIVMathPoint& q) { return q + shift; });
}

} // namespace support
