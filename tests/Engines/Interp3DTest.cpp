/*
 * Drives a three-dimensional interpolation engine over points in and around the unit cube, through
 * two clients. One gets a weight function and runs to its end; the other takes its errors from a
 * table that the test fills, and is stepped phase by phase. A phase answers with a code and leaves
 * its wishes in the statuses, which With lists by value: 10 for a subset point, 2 for one to
 * insert, 14 for one to move, -1 for one left out. UpdateSubSet carries the wishes out, so it
 * comes after the phase. The last tests call the engine's helpers directly.
 */
#include "Interp3DClients.h"
#include "PointClouds.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

using namespace support;
using testing::ElementsAre;

namespace {

using Points = std::vector<KIVMathPoint>;

/// n^3 points of the unit cube; z varies fastest.
Points Lattice(int n) {
    Points points;
    // Sample numbers in the tests come from this order: in Lattice(5), 123 = 4 * 25 + 4 * 5 + 3 is
    // the point (1, 1, 0.75). n must be at least 2 for the division.
    for (int i = 0; i < n * n * n; ++i) points.emplace_back(KIVMathVector(i / (n * n), i / n % n, i % n) / (n - 1));
    return points;
}

TEST(Interp3D, FindsTheCornersOfATrilinearField) {
    FittedField engine(Lattice(5));
    // With just two opposite corners the products would both vanish at the other corners. At (0,
    // 0, 1) the sums give 2 and 1 instead, so both nodes still weigh there. With eight corners the
    // products are the trilinear weights.
    engine.weight = [&](const KIVMathPoint& node, const KIVMathPoint& p) {
        const KIVMathVector near(1 - std::abs(p.x - node.x), 1 - std::abs(p.y - node.y), 1 - std::abs(p.z - node.z));
        return engine.GetSubSetSize() == 2 ? near.x + near.y + near.z : near.x * near.y * near.z;
    };
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_THAT(engine.answers, ElementsAre(std::pair(1, 6), std::pair(0, 0)));
    EXPECT_THAT(engine._subSet, ElementsAre(0, 4, 20, 24, 100, 104, 120, 124));
}

TEST(Interp3D, ReachesItsPercentageOnScatteredSamples) {
    for (const short level : {0, 4}) {
        FittedField engine(RandomCube(600), 90);
        engine.SetLevel(level);
        engine._tolerances.assign(600, 0.1f);
        EXPECT_EQ(engine.Run(), 0);
        double percent = 0;
        engine.Test(percent);
        EXPECT_GE(percent, 90);
        EXPECT_LE(engine.GetMaxErrorAtCurrentStep(), 0.1f);
        EXPECT_GT(engine.answers.size(), 2u);
        EXPECT_LT(engine.GetSubSetSize(), 200);
    }
}

TEST(Interp3D, InsertsOnlyTheWorstOfTooManyCandidates) {
    ScriptedField engine(Lattice(3)); // at most 5 at once, and 6 corners ask
    for (int i = 1; i < 26; ++i) engine.errors[i] = i;
    ASSERT_EQ(engine.Phase(1), 1);
    // Corner 2 is the one turned away, because its error of 2 is the smallest of the six.
    EXPECT_THAT(engine.With(2), ElementsAre(6, 8, 18, 20, 24));
    EXPECT_EQ(engine.GetInsertSize(0), 5);
    // The squares of 1 to 25 sum to 5525, averaged over all 27 samples. The 200 / 27 below is the
    // percentage of samples without error: 2 of 27, times 100.
    const double rootMeanSquare = std::sqrt(25 * 26 * 51 / 6.0 / 27);
    EXPECT_THAT(engine.info,
                testing::Pointwise(testing::DoubleNear(1e-5), {200.0 / 27, rootMeanSquare, 25.0, 6.0, 0.0}));

    ScriptedField large(Lattice(22));
    large.SetLevel(4);
    large._cuts = {4, 4, 4};
    // Equal errors give no ranking among the candidates, yet the number inserted must still stop
    // at the limit.
    large.errors.assign(large.errors.size(), 1);
    ASSERT_EQ(large.Phase(1), 1);
    EXPECT_EQ(large.GetInsertSize(1), 901);
    EXPECT_EQ(large.With(2).size(), 901u);
}

TEST(Interp3D, ABadSubSetPointIsExchangedMovedOrSurrounded) {
    ScriptedField exchanged(Lattice(5));
    exchanged.SetSubSet({0, 123}); // beside the corner 124
    exchanged.errors[123] = 1;
    // Copied before the phase changes the statuses, so that ComputeStats below starts from the
    // same state.
    ScriptedField asked = exchanged;
    ASSERT_EQ(exchanged.Phase(1), 1);
    exchanged.UpdateSubSet();
    EXPECT_THAT(exchanged._subSet, ElementsAre(0, 124));

    const std::vector<float> errors(asked.errors.begin(), asked.errors.end());
    int toInsert = 9, toMove = 9, changed = 9;
    KIVRawCollint leaving, entering;
    // The 9s show that the counts are overwritten, not added to. 124 of the 125 samples have no
    // error, and the pair to exchange is returned in two collections that number from 1.
    EXPECT_EQ(asked.ComputeStats(toInsert, toMove, changed, 1, errors.data(), nullptr, 0, &leaving, &entering), 124);
    EXPECT_THAT((std::array{toInsert, toMove, changed, leaving[1], entering[1]}), ElementsAre(0, 0, 1, 123, 124));

    ScriptedField moved(Lattice(5));
    moved.errors[124] = 1;
    // The copies share one error, at subset point 124, and differ by the second argument of Phase:
    // without it the point is marked to move, with 1 its surroundings are inserted, with 2 the
    // engine gives up.
    ScriptedField surrounded = moved, stuck = moved;
    EXPECT_EQ(moved.Phase(1), -2);
    EXPECT_THAT(moved.With(14), ElementsAre(124));
    EXPECT_EQ(moved.Phase(1), 1); // the worst box, and the first that has no error
    EXPECT_EQ(moved.info[4], 1);

    surrounded._cuts = {2, 2, 2};
    EXPECT_EQ(surrounded.Phase(1, 1), 1);
    EXPECT_EQ(surrounded.With(2).size(), 7u);
    for (const int sample : surrounded.With(2)) EXPECT_LT(surrounded.Position(sample).DistanceTo({1, 1, 1}), 0.9);
    EXPECT_EQ(stuck.Phase(1, 2), -3);
}

TEST(Interp3D, APerturbationUndoesFewChanges) {
    ScriptedField engine(Lattice(5));
    engine.SetSubSet({0, 4, 20, 24, 100, 104, 123}); // corner 120 is missing, and 123 is beside 124
    engine.errors.assign(125, 1);
    engine.errors[0] = 0;
    // Phase 0 differs from the step without cutting the grid.
    EXPECT_EQ(engine.Phase(0), -2);
    // Three repairs would be possible here: inserting corner 120, exchanging 123 for 124 and
    // moving the subset points in error. Phase 0 asks for moves alone, and 123 keeps its place
    // although it has an error.
    EXPECT_THAT(engine.With(10), ElementsAre(0, 123));
    EXPECT_THAT(engine.With(14), ElementsAre(4, 20, 24, 100, 104));
    EXPECT_THAT(engine.With(2), ElementsAre());
}

TEST(Interp3D, GivesUpTheWorstSamplesThatItMay) {
    for (const bool smoothed : {false, true}) {
        ScriptedField engine(Lattice(5), 98); // two may stay out
        engine.errors[4] = 5;
        engine.errors[20] = 7;
        engine.errors[100] = 6;
        if (smoothed) {
            // The parentheses zero the array, which the expected order relies on.
            // SetSmoothDeviation takes the array over and clears the caller's pointer, so the test
            // must not delete it.
            float* deviations = new float[125]();
            deviations[4] = deviations[100] = 4;
            engine.SetSmoothDeviation(deviations);
            EXPECT_EQ(deviations, nullptr);
        }
        ASSERT_EQ(engine.Phase(1), 1);
        KIVRawCollint ignored;
        engine.GetIgnoredPoints(ignored);
        // Raw errors 7 and 6 put samples 20 and 100 out. Once smoothed, these corners, far from
        // the subset, count by their deviations 4, 0 and 4, so sample 20 stays in despite its 7
        // and is inserted.
        EXPECT_THAT(engine.With(-1), ElementsAre(smoothed ? 4 : 20, 100));
        EXPECT_THAT(ignored.Items(), testing::UnorderedElementsAreArray(engine.With(-1)));
        EXPECT_THAT(engine.With(2), ElementsAre(smoothed ? 20 : 4));
        EXPECT_EQ(engine.GetMaxErrorAtCurrentStep(), 5);

        engine.UpdatePercentMin(1); // 123 of 125 becomes 122
        EXPECT_DOUBLE_EQ(engine.GetPercentMin(), 97.6);
    }
}

TEST(Interp3D, BlendsTheSmoothedErrorInNearTheSubSet) {
    // Sample 1 is 0.25 from the subset and sample 62 beyond both radii: their errors count as 8 (1 - 0.25 / r) and 3.
    for (const auto& [radius, difficult] : {std::pair(0.5, 1), {0.3, 62}}) {
        ScriptedField engine(Lattice(5), 99); // one may stay out
        // With radius 0.5 sample 1 counts as 8 * 0.5 = 4, more than the 3 of sample 62, and is
        // left out. With radius 0.3 it counts as about 1.33, and sample 62 goes instead.
        engine._filterRadius = radius;
        engine.errors[1] = 8;
        engine.errors[62] = 9;
        float* deviations = new float[125]();
        deviations[62] = 3;
        engine.SetSmoothDeviation(deviations);
        engine.Phase(1);
        EXPECT_THAT(engine.With(-1), ElementsAre(difficult));
    }
}

TEST(Interp3D, DecimatesCandidatesThatAreTooClose) {
    // The filter is a fortieth of the frame.
    ScriptedField engine({{0, 0, 0}, {0.02, 0, 0}, {0.03, 0, 0}, {0.05, 0, 0}, {0.5, 0, 0}, {0.7, 0, 0}, {0.71, 0, 0}});
    engine._statuses = {10, 2, 2, 2, 2, 1, 10};
    engine._radiusMax = 1;
    engine._distanceBoundB = {1, 1, 0.09f, 1, 0.08f, 1, 1}; // the limit is 3.51 filters
    int count = 4;
    EXPECT_EQ(engine.CandidatDecimation(count), 0);
    EXPECT_EQ(count, 4);
    engine.SetLevel(4);
    EXPECT_EQ(engine.CandidatDecimation(count), 0);
    EXPECT_EQ(count, 1);
    // The filter is 0.025 and the limit about 0.088. Samples 1 and 5 lie within a filter of the
    // subset points 0 and 6, sample 3 within one of the kept sample 2, and the bound 0.08 of
    // sample 4 is under the limit. Sample 2 passes with 0.09.
    EXPECT_THAT(engine._statuses, ElementsAre(10, 0, 2, 0, 0, 0, 10));
}

TEST(Interp3D, SolvesAgainAfterAWorsePhaseAndRemembersTheGoodOne) {
    ScriptedField engine(Lattice(3));
    engine._referenceRatio = 0.9;
    engine._computedValues = {1, 2, 3, 4, 5, 6};
    engine.errors[2] = 3;
    engine.SetInterpolationMode(1);
    ASSERT_EQ(engine.Phase(1), 1);
    // The single error of 3, squared. The 27 errors of 1 set below sum to 27 as squares, which is
    // worse, so phase 2 asks for another solve and the earlier subset and values can be brought
    // back.
    EXPECT_EQ(engine.GetJValue(), 9);
    engine.UpdateSubSet();

    engine.SetInterpolationMode(0);
    engine.errors.assign(27, 1);
    EXPECT_EQ(engine.Phase(2), -4);
    EXPECT_EQ(engine.nbSolves, 1);
    ASSERT_EQ(engine.UpdateSubSetWithGoodSubSet(), 0);
    EXPECT_THAT(engine.With(10), ElementsAre(0, 26));
    EXPECT_THAT(engine._computedValues, ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(Interp3D, AlwaysComesToAnEnd) {
    for (const short level : {0, 3, 4})
        for (const double error : {1.0, double(NAN)}) {
            Points points = RandomCube(40, 1, -0.5, 1.5); // many outside the frame
            points[7].x = NAN;
            points[8].y = -1e300;
            ScriptedField engine(points);
            engine.SetLevel(level);
            engine.errors.assign(40, error);
            int answer = 1;
            // The phase number moves on after an answer of 1; after -2 the same phase is asked
            // again with the statuses it has just changed.
            for (int phase = 1; phase < 200 && (answer == 1 || answer == -2); phase += answer == 1) {
                answer = engine.Phase(phase);
                if (answer == 1) engine.UpdateSubSet();
            }
            EXPECT_THAT(answer, testing::AnyOf(404, -3));
        }

    ScriptedField engine(Lattice(3));
    for (const int answer : {0, 0, 0, 404}) EXPECT_EQ(engine.Phase(1), answer);
    EXPECT_EQ(engine.Phase(22), 404);
    engine.errors[5] = 1;
    engine._frame.clear();
    EXPECT_EQ(engine.Phase(2), -666);
    engine._tolerances.clear();
    EXPECT_EQ(engine.Phase(2), -666);
}

TEST(Interp3D, SkipsACrowdedBoxWithoutAUsableSample) {
    Points points = Lattice(2);
    // The 30 copies push the old samples 1 to 7 up to 31 to 37. The 31 statuses filled below
    // therefore cover the copies and the corner (0, 0, 1).
    points.insert(points.begin() + 1, 30, {0, 0.1, 0.9});
    for (const short status : {0, -10}) {
        ScriptedField engine(points);
        std::fill_n(engine._statuses.begin() + 1, 31, status);
        EXPECT_EQ(engine.Phase(1), 0);
        EXPECT_EQ(engine.GetInsertSize(0), status == 0 ? 1 : 0);
    }
}

TEST(Interp3D, CutsTheLongAxesOfItsGrid) {
    for (const auto& [level, cuts] : {std::pair<short, std::array<int, 3>>{0, {2, 2, 1}}, {4, {2, 1, 1}}}) {
        ScriptedField engine(Lattice(2));
        engine.SetLevel(level);
        engine._frame[1].y = 0.5;
        engine._frame[4].z = 0.1;
        engine.UpdateCuttingStep(2, 1);
        engine.UpdateCuttingStep(2, 1);
        EXPECT_EQ(engine._cuts, cuts);
    }

    int na = 0, nb = 0, nc = 0;
    ASSERT_EQ(KIVInterp3D::ComputeNumberDiscr(4, 2, 0, na, nb, nc, 45), 0);
    // The 45 points are shared out by length: 8 steps against 4 for the sides 4 and 2, and a
    // single point on the flat axis.
    EXPECT_THAT((std::array{na, nb, nc}), ElementsAre(9, 5, 1));
    EXPECT_EQ(KIVInterp3D::ComputeNumberDiscr(0, 0, 0, na, nb, nc, 45), 666);
    KIVListValKIVMathPoint lattice;
    ASSERT_EQ(ScriptedField(Lattice(2)).Discretize(lattice), 0);
    ASSERT_EQ(lattice.Size(), 125);
    // The list numbers from 1 and z varies fastest. Steps 1, 2 and 4 along the axes, each 0.2
    // long, give the 40th entry.
    EXPECT_EQ(lattice[1 + 25 + 2 * 5 + 4], KIVMathPoint(0.2, 0.4, 0.8));
}

// 21 cuts on each axis make 2^63 voxels, which no int holds.
TEST(Interp3D, CountsTheVoxelsOfItsFinestGrid) {
    ScriptedField engine(Lattice(2));
    engine._cuts = {21, 21, 21};
    TraceCapture traces;
    engine.Phase(1);
    EXPECT_TRUE(traces.Contains(" NbVoxel = 9.22337e+18 NbBox = 8\n")) << traces.Text();
}

TEST(Interp3D, AnswersQueriesOnItsBoxesAndErrors) {
    ScriptedField engine(Lattice(3));
    engine.SetSubSet({0, 2, 26});
    // Samples 9 and 18 are the only ones with x of 0.5 or more and y and z below 0.5. Without them
    // one of the eight boxes vanishes, and the first box has no mirror along x.
    engine._excludedPoints = {18, 9}; // all of box (2, 1, 1)
    std::vector<KIVInterp3DBox> boxes;
    int inside = 0;
    double maxError = 0, sum = 0;
    ASSERT_EQ(engine.BuildBoxes(1, boxes, inside, maxError, sum, nullptr, 0, nullptr), 7);
    const KIVInterp3DBoxHashTable table(boxes);
    EXPECT_EQ(engine.HasMirror(boxes[0], 0, 1, table), nullptr);
    EXPECT_EQ(engine.HasMirror(boxes[0], 2, 1, table)->subSetSample, 2);
    EXPECT_EQ(engine.FindDistInAdjacentBoxes(&boxes[0], boxes.data(), 7), 1);

    KIVMathPoint centre;
    boxes[0].level = 7;
    boxes[0].ComputeOptimalPoint(engine._frame.data(), engine._cuts.data(), centre);
    EXPECT_EQ(centre, KIVMathPoint(0.25, 0.25, 0.25));

    engine.errors[3] = 2;
    engine.errors[4] = 1;
    engine._recordRefined = true;
    KIVRawColldouble errors;
    int count = 0;
    engine.EvalFunc(maxError, errors, 1, count);
    // The collection numbers from 1, so entry 5 is the error of sample 4, whereas the refined
    // points below keep their numbers from 0.
    EXPECT_THAT((std::array<double, 3>{maxError, errors[5], double(count)}), ElementsAre(2, 1, 1));
    EXPECT_THAT(engine._refinedPoints.Items(), ElementsAre(3));

    const float values[] = {3, 1, 2};
    int order[3];
    KIVInterp3D::SortFloatTab(values, order, 3);
    EXPECT_THAT(order, ElementsAre(1, 2, 0));
}

} // namespace
