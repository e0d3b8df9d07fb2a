/*
 * Checks the strategies that choose where an interval is split: at the middle, at preferred
 * points, or at recommended points limited by a ratio and a range. Value gives one cut and Values
 * several; both return false when they refuse, and SetScale changes how short an interval may be.
 * Some rules depend on the version level, so two configurations are passed to the factories.
 */
#include "ApproxTesting.h"
#include "KIVSoftwareConfiguration.h"
#include "TraceCapture.h"

using testing::DoubleNear;
using testing::Pointwise;

namespace {

using Cutting = std::unique_ptr<KIVMathApproxCutting>;
using Reals = std::vector<double>;

KIVSoftwareConfiguration newer(KIVZMDVersionLevel_MarshMallow_Level10);
KIVSoftwareConfiguration older(KIVZMDVersionLevel_ApproxNetwork_Level2);

Cutting Preferred(KIVSoftwareConfiguration& config, const Reals& points, unsigned char mode) {
    return Cutting(CreatePrefCutting(&config, static_cast<int>(points.size()), points.data(), mode));
}

/// With a ratio of 3, which admits recommended values in the middle half.
Cutting Recommended(const Reals& preferred, const Reals& recommended, const KIVMathInterval* range = nullptr,
                    KIVSoftwareConfiguration* config = nullptr) {
    return Cutting(CreatePrefAndRecCutting(config, static_cast<int>(preferred.size()), preferred.data(),
                                           static_cast<int>(recommended.size()), recommended.data(), 3, range, 0.01));
}

TEST(Cutting, ChoosesOneCut) {
    // On [0, 1] the first range shuts out the preferred 0.5, and the cut goes to its own middle,
    // 0.75. The second lies outside the interval and has no effect, which leaves 0.5.
    const KIVMathInterval range(0.6, 0.9), beyond(2, 3);
    // Mode 0 takes the preferred point nearest the middle, however close to an end: 0.45 beats 0.3
    // and 0.7. Mode 1 turns down 0.03 as too uneven, and two points equally far from the middle
    // give way to the middle itself. Recommended points count only when no preferred one settles
    // the cut. A ratio of 1.1 admits cuts from 1 / 2.1 = 0.476 to 0.524, hence 0.52.
    const std::tuple<const char*, Cutting, double> cases[] = {
        {"middle", Cutting(CreateDichoCutting()), 0.5},
        {"nearest preferred", Preferred(newer, {0.3, 0.45, 0.7}, 0), 0.45},
        {"never an end", Preferred(newer, {0, 1}, 0), 0.5},
        {"near an end", Preferred(newer, {0.03}, 0), 0.03},
        {"balanced, near an end", Preferred(newer, {0.03}, 1), 0.5},
        {"balanced, mirrored", Preferred(newer, {0.3, 0.7}, 1), 0.5},
        {"balanced, a nearer one", Preferred(newer, {0.3, 0.7, 0.4}, 1), 0.4},
        {"mode unknown to the level", Preferred(older, {0.25, 0.75}, 1), 0.25},
        {"recommended", Recommended({}, {0.2, 0.7}), 0.7},
        {"recommended, too uneven", Recommended({}, {0.2}), 0.5},
        {"recommended, mirrored", Recommended({}, {0.4, 0.6}), 0.5},
        {"preferred wins", Recommended({0.1}, {0.45}), 0.1},
        {"preferred, mirrored", Recommended({0.1, 0.9}, {0.45}), 0.45},
        {"in the range", Recommended({0.5}, {}, &range), 0.75},
        {"range elsewhere", Recommended({}, {}, &beyond), 0.5},
        {"null lists", Cutting(CreatePrefAndRecCutting(nullptr, 3, nullptr, 3, nullptr, 2, nullptr, 0)), 0.5},
        {"ratio 1 as 1.1", Cutting(CreatePrefAndRecCutting(nullptr, 0, nullptr, 1, Reals{0.52}.data(), 1, nullptr, 0)),
         0.52},
    };
    for (const auto& [name, cutting, expected] : cases) {
        // Starting from NaN makes a call that returns true without writing a cut fail the
        // comparison.
        double cut = kNaN;
        EXPECT_TRUE(cutting->Value(0, 1, cut)) << name;
        EXPECT_DOUBLE_EQ(cut, expected) << name;
    }
}

TEST(Cutting, SpreadsSeveralCuts) {
    // The expected 0.45 and 0.75 are the middles of the two halves of [0.3, 0.9], which is this
    // range with 0.1 more on each side. A preferred 0.7 replaces the second.
    const KIVMathInterval range(0.4, 0.8);
    // Each cut has its own part of the interval. For two cuts at the older level these are [0.25,
    // 0.5] and [0.5, 0.75]: 0.3 falls in the first, 0.1 in neither, and the second gets its
    // middle, 0.625. At the newer level the outer parts count too, so 0.1 is taken.
    const struct {
        const char* name;
        Cutting cutting;
        Reals expected;
    } cases[] = {
        {"equal parts", Cutting(CreateDichoCutting()), {0.25, 0.5, 0.75}},
        {"middle parts", Preferred(older, {0.1, 0.3}, 0), {0.3, 0.625}},
        {"outer parts too", Preferred(newer, {0.1}, 0), {0.1, (0.5 + 0.9975) / 2}},
        {"recommended", Recommended({}, {0.6}), {0.375, 0.6}},
        {"widened range", Recommended({0.7}, {}, &range), {0.45, 0.7}},
        {"middles before the inset", Recommended({}, {}, &range, &newer), {0.45, 0.75}},
    };
    for (const auto& [name, cutting, expected] : cases) {
        Reals cuts(expected.size(), kNaN);
        EXPECT_TRUE(cutting->Values(0, 1, static_cast<int>(cuts.size()), cuts.data())) << name;
        EXPECT_THAT(cuts, Pointwise(DoubleNear(1e-15), expected)) << name;
        EXPECT_FALSE(cutting->Values(0, 1, 1, nullptr)) << name;
    }
}

TEST(Cutting, RefusesIntervalsBelowItsScaledMargin) {
    // The margin is the shortest piece allowed. A length of 2.1 margins halves into 1.05 and
    // passes, while 1.9 gives 0.95 and is refused. The preferred 5 lies outside the interval, so
    // the middle is used.
    const std::pair<Cutting, double> cases[] = {
        {Cutting(CreateDichoCutting()), 1e-8}, {Preferred(newer, {5}, 1), 1e-8}, {Recommended({}, {}), 1e-7}};
    for (const auto& [cutting, margin] : cases) {
        support::TraceCapture traces;
        double cut = 0;
        EXPECT_TRUE(cutting->Value(0, 2.1 * margin, cut));
        EXPECT_FALSE(cutting->Value(0, 1.9 * margin, cut));
        // An accepted scale returns nonzero as well, so the trace, not the code, tells it from a
        // refused one. At scale 10 halves of 9.5 margins are too short; once the scale is back to
        // 1 they pass.
        EXPECT_NE(cutting->SetScale(10), 0);
        EXPECT_FALSE(cutting->Value(0, 19 * margin, cut));
        EXPECT_EQ(traces.Text(), "");
        EXPECT_EQ(cutting->SetScale(-1), 1);
        EXPECT_TRUE(traces.Contains(" Invalid scale, scale is set to 1. "));
        EXPECT_TRUE(cutting->Value(0, 19 * margin, cut));
    }

    support::TraceCapture traces;
    double cuts[2];
    // Two cuts would leave pieces of about 3.3e-9, below the margin of 1e-8.
    EXPECT_FALSE(Preferred(older, {5}, 0)->Values(0, 1e-8, 2, cuts));
    EXPECT_TRUE(traces.Contains(" PerformValue KO!"));
    // An empty preferred list is an error here, whereas CreatePrefAndRecCutting takes null lists
    // and falls back to the middle.
    EXPECT_THROW(CreatePrefCutting(nullptr, 0, nullptr, 0), KIVError);
}

} // namespace
