/*
 * Supplies the approximation tests with awkward inputs and with a check on the knots of a
 * resulting spline.
 */
#pragma once

#include "Approximations.h"

#include <gmock/gmock.h>

#include <limits>

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Never offers a sound cut: it either refuses, or offers an end of the interval.
struct UselessCutting : KIVMathApproxCutting {
    explicit UselessCutting(bool itsAnswer) : answer(itsAnswer) {}
    bool Value(double a, double, double& cut) override {
        if (answer) cut = a;
        return answer;
    }
    bool Values(double, double, int, double*) override { return answer; }
    int SetScale(double) override { return 0; }

    bool answer;
};

inline void ExpectContinuity(const support::SplineKnots& direction, int continuity) {
    // Inner knots have multiplicity degree - continuity: degree 14 and continuity 2 give 12,
    // between ends of 15.
    std::vector<int> expected(direction.knots.size(), direction.degree - continuity);
    // The ends are set last, so with a single span they replace both entries.
    expected.front() = expected.back() = direction.degree + 1;
    EXPECT_EQ(direction.mults, expected);
}
