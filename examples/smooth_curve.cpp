// Smooths noisy samples of a cubic Bezier curve, and gets its poles back.
#include "KIVLissByOneBezier.h"
#include "KIVZMDOutput.h"
#include "Splines.h"

#include <cstdio>

int main() {
    KIVZMDOutput::SetDestination(nullptr);
    // A single span from 0 to 1 whose end knots have multiplicity degree + 1 = 4 is a Bezier curve
    // with four poles.
    const support::SplineKnots cubic{3, {0, 1}, {4, 4}};
    const support::SplineCurve exact{cubic, 3, {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 2}};
    constexpr int kCount = 401;
    constexpr double kNoise = 1e-3;

    support::Random random;
    std::vector<double> parameters, coordinates;
    for (int i = 0; i < kCount; ++i) {
        // Dividing by 400 puts the first parameter at 0 and the last at exactly 1.
        parameters.push_back(i / (kCount - 1.0));
        for (const double x : exact.Eval(parameters.back())) coordinates.push_back(x + random.Uniform(-kNoise, kNoise));
    }
    KIVMathSetOfPointsND points(3, coordinates);
    std::vector<int> freePoints(kCount, -1);
    KIVMathSetOfPointsND* sets[] = {&points};
    int* orders[] = {freePoints.data()};

    // Noise of up to 1e-3 in each coordinate moves a point by at most 1.73e-3, which 2 * kNoise
    // covers. The kRunLater argument leaves the work to Run, so that the degree can be fixed
    // first.
    KIVLissByOneBezier* smoother = KIVCreateLissByOneBezier(KIVGetDefaultTolerance(), 1, 0, sets, 1, kCount, orders,
                                                            parameters.data(), 3, 2 * kNoise, 0, kRunLater);
    smoother->SetFixedDegree(3);
    smoother->Run();

    int dimension = 0, degree = 0, nbPoles = 0, nbKnots = 0, *mults = nullptr;
    double *poles = nullptr, *knots = nullptr;
    // The three arrays become the caller's, which frees them below after their last use.
    smoother->GetResult(1, dimension, degree, nbPoles, poles, nbKnots, knots, mults);
    std::printf("%d points with noise %g lie within %.4f of a curve of degree %d.\n", kCount, kNoise,
                smoother->GetMaxError(), degree);
    for (int k = 0; k < 3 * nbPoles; k += 3)
        std::printf("  pole (%7.4f, %7.4f, %7.4f)   exact (%g, %g, %g)\n", poles[k], poles[k + 1], poles[k + 2],
                    exact.poles[k], exact.poles[k + 1], exact.poles[k + 2]);
    // The poles can come back closer than the noise of one sample, since 401 points determine only
    // four of them.
    const bool isRight = support::Difference({poles, poles + 3 * nbPoles}, exact.poles) < kNoise;

    delete[] poles;
    delete[] knots;
    delete[] mults;
    Remove(smoother);
    return isRight ? 0 : 1;
}
