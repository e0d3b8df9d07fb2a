#pragma once

#include "Errors.h"
#include "KIVHYVBestCylinder.h"
#include "KIVMathTransformation.h"
#include "Random.h"

#include <memory>

namespace support {

/// A cylinder about the z axis of a tilted and shifted frame, five radii long, with points on it.
struct Cylinder {
    double radius;
    KIVMathTransformation frame;
    KIVMathSetOfPoints points;

    explicit Cylinder(double r, int count = 0, double minAngle = 0, double maxAngle = 2 * KIVPI)
        : radius(r), frame(Random(3).Rotation(), r * KIVMathVector(1.5, -2, 4)) {
        Random random;
        for (int i = 0; i < count; ++i) {
            const double angle = minAngle + (maxAngle - minAngle) * i / (count - 1);
            const double height = i == 0 ? -2 : i == 1 ? 3 : random.Uniform(-2, 3);
            points.push_back(frame * KIVMathPoint(r * std::cos(angle), r * std::sin(angle), r * height));
        }
    }

    KIVMathLine Axis() const { return {frame * KIVMathPoint(), frame * KIVMathVector(0, 0, 1)}; }

    /// An estimator of all the points whose guess is 4 degrees and 10 % off. Its reference is the frame's x.
    std::unique_ptr<KIVHYVBestCylinder> RoughGuess(double scale = 1) {
        const double tilt = 4 * KIVDegreeToRadian;
        std::unique_ptr<KIVHYVBestCylinder> estimator(
            CreateBuildBestCylinder(&points, frame * KIVMathPoint(0.06 * radius, 0.08 * radius, 0),
                                    frame * KIVMathVector(0, std::sin(tilt), std::cos(tilt)), 1.1 * radius,
                                    frame * KIVMathVector(1, 0, 0), KIVTolerance(scale), nullptr));
        estimator->SetNbPoints(static_cast<int>(points.size()));
        return estimator;
    }

    /// The largest of the errors in direction, and in radius and origin relative to the radius.
    double Error(const KIVHYVBestCylinder& fit) const {
        const double shift = Worst(std::abs(fit.GetRadius() - radius), fit.GetOrigin().DistanceTo(Axis().GetOrigin()));
        return Worst(shift / radius, (fit.GetAxis().GetDirection() - Axis().GetDirection()).Norm());
    }
};

/// Unit vectors evenly spread at an angle, in degrees, from z.
inline KIVMathSetOfVectors Cone(int count, double degrees) {
    const double sine = std::sin(degrees * KIVDegreeToRadian), cosine = std::cos(degrees * KIVDegreeToRadian);
    KIVMathSetOfVectors vectors;
    for (int i = 0; i < count; ++i)
        vectors.emplace_back(sine * std::cos(2 * KIVPI * i / count), sine * std::sin(2 * KIVPI * i / count), cosine);
    return vectors;
}

} // namespace support
