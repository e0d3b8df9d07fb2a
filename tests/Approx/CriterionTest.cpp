/*
 * Tests how a criterion on given points steers a surface approximation: when a patch is accepted,
 * where it is cut and what is reported if the budget runs out. The criterion and the grid
 * statistics are first-hand subjects of one test each, with small inputs whose results can be
 * worked out by hand. Whole approximations go through Trial, which builds the criterion from the
 * function itself and compares the reported figures with distances measured on the finished
 * surface. A version index selects the rules by way of the configuration.
 */
#include "ApproxTesting.h"
#include "KIVMathApproxGridStatistics.h"
#include "KIVMathPolynomXY.h"
#include "KIVSoftwareConfiguration.h"
#include "TraceCapture.h"

using namespace support;
using testing::ElementsAre;
using testing::Pair;

namespace {

// The criterion and the measurement use the same grid side. With different points their largest
// distances would not have to agree.
constexpr int kSide = 21;
/// By version index.
constexpr int kLevels[] = {0,
                           KIVZMDVersionLevel_PowerDef_ApplyOnTabulatedCylinder,
                           KIVZMDVersionLevel_ApproxNetwork_Level2,
                           KIVZMDVersionLevel_MarshMallow_Level10,
                           KIVZMDVersionLevel_ApproxNetwork_Level4,
                           KIVZMDVersionLevel_Apply_ImproveCutSens,
                           KIVZMDVersionLevel_PowerDef_ApproxLevel6};

// Refuses every cut and records the weights it is sent, in order of arrival, so that a test can
// compare them with the points.
struct RecordingCutting : KIVMathApproxCuttingByWeightDistribution {
    bool Value(double, double, double&) override { return false; }
    bool Values(double, double, int, double*) override { return false; }
    int SetScale(double) override { return 0; }
    void ResetWeights() override { weights.clear(); }
    void SetWeightThreshold(double value) override { threshold = value; }
    void AddWeight(double parameter, double weight) override { weights.emplace_back(parameter, weight); }
    // The threshold expected in answer to this 40 is 4.
    double GetMaxWeight() override { return 40; }

    std::vector<std::pair<double, double>> weights;
    double threshold = 0;
};

/// One run with the points of the function on a grid as its criterion.
struct Trial {
    /// Performs, and expects the criterion's figures to be those of the surface.
    SplineSurface Run(SurfaceFunction function) const {
        // The configuration and the criterion are declared before the approximation, which holds
        // pointers to them, and so are destroyed after it.
        KIVSoftwareConfiguration config(kLevels[version]);
        const auto criterion = GridCriterion(function, kSide, pointTolerance, checkMode, cutMode);
        const auto approx = Approximator(function, tolerance, maxPatches, &config);
        approx->SetContinuity(continuity, continuity);
        approx->SetDegrees(14, degreeV, maxPatches, precisionCode, 2, initialPatches);
        approx->SetCuttings(cutting, cutting);
        approx->SetCriterion(criterion.get());
        // With a lower continuity the patches still have to be made C2, since the knots are
        // checked for continuity 2 in either case.
        if (continuity < 2) approx->SetC2Result();
        EXPECT_EQ(approx->Perform(), 0);

        const SplineSurface surface = ReadSurface(*approx, maxPatches);
        const double distance = MaxDistance(surface, function, kSide);
        // The floor of 1e-9 applies up to a distance of 1e-3, and the relative part takes over
        // above it.
        const double rounding = std::max(1e-9, 1e-6 * distance); // a patch that is far off has huge poles
        EXPECT_LE(NbPatches(surface), maxPatches);
        EXPECT_NEAR(approx->GetCriterionMaxError(3, 1), distance, rounding);
        // The ratio is the error divided by the tolerance of the point, so multiplying it back has
        // to give the same distance.
        EXPECT_NEAR(approx->GetCriterionMaxRatio(3, 1) * pointTolerance, distance, rounding);
        // A trial that is meant to miss fails if it meets the tolerance after all.
        EXPECT_EQ(distance < pointTolerance, isToPass) << distance;
        ExpectContinuity(surface.u, 2);
        ExpectContinuity(surface.v, 2);
        return surface;
    }

    /// Runs in each mode at the versions where the rules differ most.
    void RunInEveryMode(const SurfaceFunction& function) {
        // The members themselves are the loop counters, which overrides the modes set by the
        // caller and leaves both at 3. The callers use a temporary Trial, so nothing is run with
        // these values afterwards. There are 27 runs for each call.
        for (checkMode = 0; checkMode <= 2; ++checkMode)
            for (cutMode = 0; cutMode <= 2; ++cutMode)
                for (const int index : {0, 4, 6}) {
                    version = index;
                    SCOPED_TRACE(testing::Message() << "check " << checkMode << ", cut " << cutMode << ", v" << index);
                    Run(function);
                }
    }

    // Tests set these members with designated initialisers, which have to follow the order of
    // declaration.
    int checkMode = 0;
    int cutMode = 2;
    // An index into kLevels, from 0 to 6.
    int version = 6;
    // The limit of the approximation itself, whereas pointTolerance is that of the criterion.
    double tolerance = 1e-6;
    double pointTolerance = 1e-4;
    int continuity = 2;
    int degreeV = 14;
    int maxPatches = 100;
    int precisionCode = 1;
    int initialPatches = 1;
    KIVMathApproxCutting* cutting = nullptr;
    bool isToPass = true;
};

std::pair<int, int> Shape(const SplineSurface& surface) {
    return {NbSpans(surface.u), NbSpans(surface.v)};
}

TEST(CritDiscretise, MeasuresThePointsOfOnePatch) {
    // The patch has its own parameters s and t in [-1, 1], with coefficients in rows by power of
    // s. Here x = 1 + s covers [0, 2] and y = 4 + 2 t covers [2, 6]. A point given with its own u
    // and v as x and y is therefore as far from the surface as its z.
    const double x[] = {1, 0, 1, 0}, y[] = {4, 2, 0, 0}, z[4] = {}; // (u, v, 0) over [0, 2] x [2, 6]
    KIVMathPolynomXY px(1, 1, x), py(1, 1, y), pz(1, 1, z);
    KIVMathFunctionXY* functions[] = {&px, &py, &pz};
    const double u[] = {0, 2}, v[] = {2, 6};
    RecordingCutting weightsU, weightsV;
    const std::unique_ptr<KIVMathApproxCritDiscretise> criterion(
        CreateCritDiscretise(KIVGetDefaultTolerance(), &weightsU, &weightsV));
    KIVMathPoint2D worst;
    const auto test = [&](double margin) {
        return criterion->IsSatisfied(3, u, v, functions, margin, &worst.x, &worst.y);
    };
    // Before the first test the getters return these fixed values instead of measurements.
    EXPECT_EQ(criterion->GetMaxError(), 6.66e55);
    EXPECT_EQ(criterion->GetUVMaxRatioValue(worst.x, worst.y), 33);

    // The point at (2, 3) is 1 away with tolerance 4, a ratio of 0.25, and the one at (0.5, 6) is
    // 0.5 away with tolerance 1, a ratio of 0.5. The largest error and the largest ratio thus come
    // from different points, and the worst position follows the ratio. The other three do not
    // count without a margin: one is passed with a 1 as its third argument, and two lie outside
    // the patch.
    criterion->AddPoint({2, 3}, {2, 3, 1}, 0, 4);
    criterion->AddPoint({0.5, 6}, {0.5, 6, 0.5}, 0, 1);
    criterion->AddPoint({1, 4}, {9, 9, 9}, 1, 1);
    criterion->AddPoint({-0.125, 4}, {-0.125, 4, 2}, 0, 2);
    criterion->AddPoint({1, 7}, {9, 9, 9}, 0, 1);
    EXPECT_TRUE(test(0));
    EXPECT_EQ(std::pair(criterion->GetMaxError(), criterion->GetMaxErrorRatio()), std::pair(1.0, 0.5));
    EXPECT_EQ(worst, KIVMathPoint2D(0.5, 6));
    EXPECT_TRUE(weightsU.weights.empty());

    criterion->SetCutMode(1);
    // The margin is a share of the width of the patch. In u, 0.1 x 2 moves the lower end to -0.2
    // and takes in -0.125; in v, 0.1 x 4 moves the upper end to 6.4, still short of 7.
    EXPECT_FALSE(test(0.1)); // reaches a point that lies exactly at its tolerance
    // Each weight is the square of a ratio: 0.25, 0.5 and 1 give 0.0625, 0.25 and 1. Both
    // directions receive the same weights.
    EXPECT_THAT(weightsU.weights, ElementsAre(Pair(2, 0.0625), Pair(0.5, 0.25), Pair(-0.125, 1)));
    EXPECT_THAT(weightsV.weights, ElementsAre(Pair(3, 0.0625), Pair(6, 0.25), Pair(4, 1)));
    EXPECT_EQ(weightsV.threshold, 4);

    criterion->ResetPoints();
    // A patch without points is satisfied, with an error of 0.
    EXPECT_TRUE(test(0));
    EXPECT_EQ(criterion->GetMaxError(), 0);
    // Comparisons with NaN are false, so a plain maximum could pass over this point. It has to
    // count as a failure with a huge error.
    criterion->AddPoint({1, 4}, {1, 4, kNaN}, 0, 1);
    EXPECT_EQ(criterion->NbPoints(), 1);
    EXPECT_FALSE(test(0));
    EXPECT_GT(criterion->GetMaxError(), 1e300);
}

TEST(ApproxXYCriterion, IsMetInEveryMode) {
    Trial().RunInEveryMode(Bump(50));
}

TEST(ApproxXYCriterion, IsMetByTheSurfaceMadeC2) {
    Trial{.continuity = 1}.RunInEveryMode(Bump(50));
    // These patches pass at first and fail once smoothed. Unequal degrees exchange the order in which a patch is read.
    for (const int cutMode : {0, 1}) Trial{.cutMode = cutMode, .continuity = 0, .degreeV = 9}.Run(Bump(50));
}

TEST(ApproxXYCriterion, ShowsWhatTheBudgetOrTheCuttingsLeftUnmet) {
    UselessCutting useless(false);
    for (const int continuity : {1, 2}) {
        for (const int maxPatches : {1, 5})
            Trial{.pointTolerance = 1e-7, .continuity = continuity, .maxPatches = maxPatches, .isToPass = false}
                .RunInEveryMode(Bump(200));
        // The budget is the default of 100 patches, so the refused cuts alone keep the criterion
        // unmet. Perform still has to return 0 and report the true distance.
        Trial{.continuity = continuity, .cutting = &useless, .isToPass = false}.RunInEveryMode(Bump(200));
    }
}

TEST(ApproxXYCriterion, OutranksTheToleranceInCheckMode0Only) {
    // A point tolerance of 0.5 is met by a single patch. Mode 0 stops there, while mode 1 goes on
    // cutting for the tolerance of 1e-6.
    EXPECT_EQ(NbPatches(Trial{.checkMode = 0, .cutMode = 1, .pointTolerance = 0.5}.Run(Bump(50))), 1);
    EXPECT_GT(NbPatches(Trial{.checkMode = 1, .cutMode = 1, .pointTolerance = 0.5}.Run(Bump(50))), 4);
}

TEST(ApproxXYCriterion, RegularCutsFollowTheDirectionOfTheWaves) {
    for (int version = 0; version <= 6; ++version)
        for (const int precisionCode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", code " << precisionCode);
            const Trial trial{.version = version, .precisionCode = precisionCode};
            // Waves along one direction only must not cause cuts in the other.
            const SplineSurface alongU = trial.Run(Waves(60, 1)), alongV = trial.Run(Waves(1, 60));
            EXPECT_EQ(NbSpans(alongU.v), 1);
            EXPECT_EQ(NbSpans(alongV.u), 1);
            // Regular cuts lie at k / n: four spans give 0, 0.25, 0.5, 0.75 and 1.
            for (const SplineKnots& cut : {alongU.u, alongV.v})
                for (int k = 0; k <= NbSpans(cut); ++k) EXPECT_NEAR(cut.knots[k], double(k) / NbSpans(cut), 1e-15);
        }
}

TEST(ApproxXYCriterion, RegularCutsGiveWayToDichotomyFromVersion4) {
    for (const int version : {3, 4}) {
        // Created inside the loop, so that each version is judged by its own messages.
        TraceCapture traces;
        // A budget of 16 allows 6 regular intervals.
        const Trial narrow{.version = version, .pointTolerance = 1e-9, .maxPatches = 16, .isToPass = false};
        const SplineSurface surface = narrow.Run(Waves(200, 1));
        // Both versions end with 16 x 1 patches, so only the trace tells them apart.
        EXPECT_EQ(traces.Contains(" Nombre max de decoupe reguliere en U atteint!"), version == 4);
        EXPECT_EQ(Shape(surface), std::pair(16, 1));

        // Every patch fails, and one far more than the others.
        const SurfaceFunction peaked = Graph({0, 1}, {0, 1}, [](double u, double v, int i, int j) {
            // The waves spread the error over the whole square, and the second term adds a peak at
            // (0.2, 0.2) that lifts the largest error far above the median.
            return Sin(20, u, i) * Cos(20, v, j) + Gaussian(900, u - 0.2, i) * Gaussian(900, v - 0.2, j);
        });
        Trial{.version = version, .tolerance = 1e-12, .pointTolerance = 1e-12, .maxPatches = 16, .isToPass = false}.Run(
            peaked);
        EXPECT_EQ(traces.Contains(" Rapport Max / median trop important => on passe en dichotomie !"), version == 4);
    }
}

TEST(GridStatistics, ChoosesTheCutThatFitsTheBudget) {
    KIVMathApproxNetwork network({0, 3}, {0, 2}, 2, 2); // 3 x 2, so 8 patches after a U cut and 9 after a V cut
    network.InsertUCut(2);
    network.InsertVCut(1);
    network.InsertUCut(1);
    // Cutting both ways gives 4 x 3 = 12 patches. Asked for a V cut, version 0 answers with both
    // at a budget of 12 and with U at 9. Version 1 keeps V at 9, turns to U at 8, and finds
    // nothing that fits 7. Version 5 stays with one direction even at 12: one patch that wants
    // both gives U, and two give V.
    const struct {
        short version;
        std::vector<KIVMathApproxCut> decisions; // the last that fails is the worst
        int maxPatches;
        KIVMathApproxCut expected;
    } cases[] = {
        {0, {kCutV}, 12, kCutBoth}, {0, {kCutV}, 9, kCutU},
        {1, {kCutV}, 9, kCutV},     {1, {kCutV}, 8, kCutU},
        {1, {kCutV}, 7, kNoCut},    {5, {kCutV}, 12, kCutV},
        {5, {kCutBoth}, 12, kCutU}, {5, {kCutBoth, kCutBoth}, 12, kCutV},
    };
    for (const auto& c : cases) {
        KIVMathApproxGridStatistics statistics(network, c.version);
        for (int k = 1; k <= std::ssize(c.decisions); ++k) statistics.AddFailing(k, c.decisions[k - 1]);
        // The pointer difference prints the index of the case that fails.
        EXPECT_EQ(statistics.ChooseCut(1, c.maxPatches), c.expected) << &c - cases;
    }
}

TEST(ApproxXYCriterion, FailsWhenTheDegreeAllowsNoC2Surface) {
    SurfaceFunction bump = Bump(50);
    const auto criterion = GridCriterion(bump, kSide, 1e-4, 0, 1);
    const auto approx = Approximator(bump, 1e-3, 4);
    approx->SetCriterion(criterion.get());
    approx->SetC2Result();
    // This success leaves a result in the object, so the failing run below also shows that no
    // poles of it remain.
    ASSERT_EQ(approx->Perform(), 0);
    approx->SetContinuity(0, 0);
    // Inner knots would need multiplicity 1 - 2 = -1 for degree 1 and continuity 2, so the four
    // patches cannot be made C2.
    approx->SetDegrees(1, 1, 4, 1, 2, 4);
    EXPECT_EQ(approx->Perform(), 1);
    EXPECT_FALSE(approx->IsDone());
    EXPECT_TRUE(ReadSurface(*approx, 4).poles.empty());
}

} // namespace
