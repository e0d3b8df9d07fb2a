/*
 * Tests the record that an iterative optimisation keeps of its trials. It blends two sets of
 * points by a parameter alpha, linearly or with a power that depends on how far a point moves, and
 * picks the best trial by ratio and energy. Trials are added one at a time and the choice is
 * checked after each, since a later trial may or may not replace the current best.
 */
#include "KIVInterpOptimData.h"

#include <gmock/gmock.h>

#include <limits>

using testing::DoubleNear;
using testing::Pointwise;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// The share of its way that each point has gone, when the points move along x by the given lengths.
std::vector<double> Weights(const std::vector<double>& displacements, bool parabolic, double alpha) {
    const int n = std::ssize(displacements);
    std::vector<double> from(3 * n, 1), to = from, weights;
    for (int j = 0; j < n; ++j) to[3 * j] += displacements[j];
    KIVInterpOptimData data(n, 1, 0.1, from.data(), to.data());
    EXPECT_EQ(parabolic ? data.SetParabolic() : 0, 0);
    const double* points = nullptr;
    EXPECT_EQ(data.GetPointsForAlpha(alpha, points), 0);
    // Points start at x = 1, so 1 is taken off first. A displacement of zero would divide by zero
    // here.
    for (int j = 0; j < n; ++j) weights.push_back((points[3 * j] - 1) / displacements[j]);
    return weights;
}

TEST(InterpOptimData, BlendsByThePowersOfTheDisplacements) {
    EXPECT_THAT(Weights({1, 2, 4}, false, 0.25), Pointwise(DoubleNear(1e-12), {0.25, 0.25, 0.25}));
    // The powers are 1/2, 1 and 2, the displacements over 2: 0.25 to these powers gives 0.5, 0.25
    // and 0.0625. With alpha 1 the power no longer matters.
    EXPECT_THAT(Weights({1, 2, 4}, true, 0.25), Pointwise(DoubleNear(1e-12), {0.5, 0.25, 0.0625}));
    EXPECT_THAT(Weights({1, 2, 4}, true, 1), Pointwise(DoubleNear(1e-12), {1.0, 1.0, 1.0}));
    EXPECT_THAT(Weights({0.01, 0.05}, true, 0.25), Pointwise(DoubleNear(1e-12), {0.25, 0.25}));
    // The powers are held between 0.05 and 20: the two short moves get 0.05, the move of 1 gets 1
    // and the move of 100 gets 20.
    EXPECT_THAT(Weights({0.01, 0.02, 1, 100}, true, 0.5),
                Pointwise(DoubleNear(1e-12), {std::pow(0.5, 0.05), std::pow(0.5, 0.05), 0.5, 0x1p-20}));
}

TEST(InterpOptimData, KeepsTheBestTrial) {
    struct Trial {
        double alpha, ratio, energy;
        // Number of the best trial once this one is added, counted from 1; 0 while there is none,
        // as after a first trial at alpha 1 with the energy checked.
        int optimum;
    };
    struct Case {
        double reference;
        bool checkEnergy;
        std::vector<Trial> trials;
    };
    const Case cases[] = {
        // Nearer to the target 2, then valid, then valid with less energy.
        {0,
         false,
         {{0, 5, 1, 1}, {0, 6, 0, 1}, {0, 3, 9, 3}, {0, 0.1, 20, 4}, {0, 2, 0, 4}, {0, 0.5, 21, 4}, {0, 0.9, 19, 7}}},
        {0, true, {{0, 5, 1, 1}, {0, 3, 9, 1}, {0, 4, 1, 3}, {0, 0.5, 9, 4}}},
        // Less energy counts near the reference 6 +- 1, until a trial crosses it.
        {6, false, {{0, 5.5, 9, 1}, {0, 7.5, 8, 1}, {0, 6.5, 8, 3}, {0, 3, 9, 4}, {0, 4, 9, 5}, {0, 6.5, 1, 5}}},
        {0, true, {{1, 0.5, 1, 0}, {0.5, 9, 9, 2}, {1, 0.5, 1, 2}}},
        // A trial that is not finite never wins, and the first finite one wins over none.
        {0,
         false,
         {{0, kNaN, 1, 0}, {0, 5, 1, 2}, {0, 3, kNaN, 2}, {0, 0.5, 1, 4}, {0, -kInf, 0, 4}, {0, 0.9, 0.5, 6}}},
        {0, false, {{0, 0.5, kNaN, 0}, {0, 0.8, 3, 2}, {0, 0.7, kInf, 2}, {0, 0.7, 2, 4}}}};
    const double ends[3] = {};
    for (const Case& c : cases) {
        KIVInterpOptimData data(1, 2, 0, ends, ends);
        if (c.reference) data.SetRefRatio(c.reference, 1);
        if (c.checkEnergy) data.SetChkEnergy();
        for (const Trial& trial : c.trials) {
            // The third coordinate carries the trial's own number, so the optimised points reveal
            // which trial they came from.
            const double point[3] = {0, 0, data.NbRecords() + 1.0};
            ASSERT_EQ(data.AddInfo(trial.alpha, trial.ratio, point, 7, trial.energy, 0), 0);
            // The checks read a copy, which must carry the records, the choice and the points with
            // it.
            const KIVInterpOptimData copy = data;
            EXPECT_EQ(copy.GetIndexSolution(), trial.optimum) << &c - cases << ' ' << point[2];
            EXPECT_EQ(copy.GetOptimizedPoints() ? copy.GetOptimizedPoints()[2] : 0, trial.optimum);
            EXPECT_THAT(copy.GetEnergy(copy.NbRecords()), testing::NanSensitiveDoubleEq(trial.energy));
        }
    }
}

TEST(InterpOptimData, SaysWhatItLacks) {
    const double point[3] = {};
    // Starts non-null, so that the null found below shows the call has cleared it.
    const double* blended = point;
    KIVInterpOptimData oneSet(1, 1, 0, point, nullptr), empty(0, 1, 0, point, point);
    EXPECT_EQ(oneSet.GetPointsForAlpha(0.5, blended), 33);
    EXPECT_EQ(blended, nullptr);
    EXPECT_EQ(oneSet.SetParabolic(), 666);
    EXPECT_EQ(empty.GetPointsForAlpha(0.5, blended), 666);
    double alpha = 0, ratio = 0;
    int nbKO = 0;
    EXPECT_EQ(empty.GetInfo(1, alpha, ratio, nbKO), 666);
}

} // namespace
