#pragma once

#include "KIVMathPlateContact.h"
#include "KIVTolerance.h"

#include <algorithm>

/// How far the tangents of a displaced surface may err for each radian by which its normal may turn.
struct KIVMathPlateTangentSlack {
    /// Grows as the displacement tilts the normal, and as the tangents open.
    double kappa = 1;
    /// The heights of the parallelogram of the tangents: that of the u tangent over the v tangent, and conversely.
    double hu;
    double hv;

    KIVMathPlateTangentSlack(const KIVMathPlateD1& before, const KIVMathPlateD1& after, bool refined) {
        constexpr double kMinCosine = 0.1;
        const KIVMathVector oldNormal = before.DU().Cross(before.DV()), normal = after.DU().Cross(after.DV());
        if (const double norms = oldNormal.Norm() * normal.Norm(); norms > kiv::kPlateTiny) {
            const double cosine = std::abs(oldNormal.Dot(normal)) / norms;
            if (cosine > kMinCosine || refined) kappa = 1 / std::max(cosine, kMinCosine);
        }
        const double uLength = Divisor(after.DU().Norm()), vLength = Divisor(after.DV().Norm());
        const double opening = after.DU().Dot(after.DV()) / (uLength * vLength);
        // Opposite tangents would divide by zero.
        kappa /=
            std::sqrt(std::max(2 * (refined ? std::abs(opening) : opening) + 2, KIVTolerance::GetMachineEpsilon()));
        hu = normal.Norm() / vLength;
        hv = normal.Norm() / uLength;
    }

    /// The tolerances of the u and of the v tangent.
    KIVMathVector2D ForAngle(double angle) const { return {angle * kappa * hu, angle * kappa * hv}; }

    /// Whether an angle tolerance gives tolerances: neither negative nor NaN.
    static bool IsAngle(double angle) { return angle >= 0; }

    static double Divisor(double length) { return std::max(kiv::kPlateTiny, length); }
};
