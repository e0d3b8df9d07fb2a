// Fits one smooth function, level by level, to a value known at 20,000 scattered points, then evaluates it elsewhere.
#include "KIVApproxMarshMultiRes.h"
#include "KIVZMDOutput.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

/// The field to recover. Real values would come from a measurement.
static double Field(const KIVMathPoint& p) {
    return 0.1 * std::sin(3 * p.x) * std::cos(2 * p.y) + 0.05 * p.z * p.z;
}

int main() {
    KIVZMDOutput::SetDestination(nullptr); // no traces

    // Points on the unit sphere. A value is carried in x: each target is its point, moved by the value along x.
    constexpr int kCount = 20000;
    auto* points = new KIVMathPoint[kCount];
    auto* targets = new KIVMathPoint[kCount];
    std::mt19937 engine(1);
    std::normal_distribution<double> normal;
    for (int i = 0; i < kCount; ++i) {
        points[i] = KIVMathPoint(KIVMathVector{normal(engine), normal(engine), normal(engine)}.Normalized());
        targets[i] = points[i] + KIVMathVector(Field(points[i]), 0, 0);
    }

    // The first level takes points one radius apart, and later ones refine it. The operator frees both arrays.
    constexpr double kRadius = 0.2, kResolution = 1e-6, kTolerance = 1e-3;
    const std::unique_ptr<KIVApproxMarshMultiRes> fit(KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(kResolution));
    fit->SetData(points, targets, kCount, kRadius, kResolution, nullptr, 0, 0);
    fit->SetTolAbsolute(kTolerance);
    if (fit->Run() != 0) return 1;

    const KIVMathPoint elsewhere(0.48, 0.6, 0.64);
    KIVMathVector value;
    if (fit->GetResult()->Evaluate(elsewhere, value) != 0) return 1;

    std::printf("A field fitted to %d scattered points, at another point: %.5f (exact: %.5f, tolerance: %g)\n", kCount,
                value.x, Field(elsewhere), kTolerance);
    return std::abs(value.x - Field(elsewhere)) <= kTolerance ? 0 : 1;
}
