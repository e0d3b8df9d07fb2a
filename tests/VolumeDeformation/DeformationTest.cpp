/*
 * Runs the volume deformation from end to end on sheets of points whose deformed positions are
 * known beforehand. A problem hands its points, targets and box to a deformer, Run solves for the
 * field, and the result is then read either as positions keyed by point index or as a function
 * that gives displacements. The calls return 0 when they succeed and 1 when they refuse. Positions
 * are compared with the expected ones, and captured traces supply the voxel counts that positions
 * cannot show.
 */
#include "Deformations.h"
#include "KIVMathMarshFunction.h"
#include "KIVRef.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using namespace support;
using PointMap = DeformationProblem::PointMap;

// Its length is about 0.616, so a limit of 0.03 of it allows an error of about 0.018.
constexpr KIVMathVector kShift(0.3, -0.2, 0.5);
// With no extent in z the box adds no free cells above or below the sheet: the 64 active voxels
// found with it are all bounced.
const KIVMathBox kFlatBox({-5, -5, 0}, {5, 5, 0});
const KIVMathBox kFarBox({100, 100, 100}, {101, 101, 101});

/// The number that follows a text in the traces; -1 when the text is not there.
int NumberAfter(TraceCapture& traces, const std::string& text) {
    // Only the first match counts, so a test that traces several runs reads the number of the
    // first one. Spaces before the number are skipped, and std::stoi throws if no number follows
    // the text.
    const std::string all = traces.Text();
    const std::size_t found = all.find(text);
    return found == std::string::npos ? -1 : std::stoi(all.substr(found + text.size()));
}

/// (z, 0, 0).
class Height : public KIVMathMarshFunction {
public:
    // Evaluate alone succeeds here, so the cells have to be sorted by plain values, without a copy
    // of the function or a derivative.
    int Clone(KIVMathMarshFunction*&, unsigned char) const override { return 1; }
    int EvaluateDerivative(const KIVMathVector&, int, int, int, KIVMathVector&) const override { return 1; }
    int Evaluate(const KIVMathVector& point, KIVMathVector& value) const override {
        value = {point.z, 0, 0};
        return 0;
    }
};

TEST(Deformation, TranslatesASheetAndTheSpaceAroundIt) {
    const DeformationProblem problem = ShiftedSheet(40, kShift);
    TraceCapture traces;
    auto deformer = problem.Initialize();
    // The entry for -1 is stale and has to be gone after ApplyDeformation: the loop below would
    // use it as an index into the points.
    PointMap deformed = {{-1, {}}};
    KIVMathMarshFunction *function = nullptr, *again = nullptr;
    ASSERT_EQ(deformer->Run(), 0);
    ASSERT_EQ(deformer->ApplyDeformation(deformed, nullptr), 0);
    ASSERT_EQ(deformer->GetDeformation(&function), 0);
    const KIVRef<KIVMathMarshFunction> kept(function);
    ASSERT_EQ(deformer->GetDeformation(&again), 0);
    EXPECT_EQ(function, again);
    // The function has to outlive its deformer, since everything evaluated from here on goes
    // through kept.
    deformer.reset();

    // 64 voxels hold the points of the sheet and 112 are empty: 64 + 64 + 3 * 16 = 176.
    EXPECT_TRUE(traces.Contains("InitSystem Active voxels 176 Bounced voxels 64\n"));
    EXPECT_LT(problem.Error(deformed), 0.03 * kShift.Norm());
    KIVMathVector displacement;
    for (const auto& [index, position] : deformed) {
        // The function gives a displacement, not a position, so it is added to the point before
        // the two ways of reading the field are compared.
        const KIVMathPoint point(problem.points[index][0], problem.points[index][1], 0);
        kept->Evaluate(point, displacement);
        ASSERT_EQ(point + displacement, KIVMathPoint(position[0], position[1], position[2]));
    }
    // Off the sheet, at a height of 3, the limit is 0.062 instead of 0.018.
    kept->Evaluate(KIVMathPoint(1, 2, 3), displacement);
    EXPECT_LT((displacement - kShift).Norm(), 0.1 * kShift.Norm());
}

TEST(Deformation, WorksAwayFromTheOrigin) {
    const KIVMathVector away(20, 20, 20);
    DeformationProblem problem = SheetProblem(
        40, [&](KIVMathPoint q) { return q + away; }, [&](KIVMathPoint q) { return q + away + kShift; });
    // The box follows the points: a sheet from -5 to 5 moved by 20 lies between 15 and 25.
    problem.box = {{15, 15, 15}, {25, 25, 25}};
    EXPECT_LT(problem.Error(problem.Deform()), 0.03 * kShift.Norm());
}

TEST(Deformation, DrawsAlongThePointsWithoutTargetsAtAnyScale) {
    for (const double scale : {1.0, 1e-9, 1e9}) {
        const auto scaled = [=](const KIVMathPoint& q) { return KIVMathPoint(scale * q.AsVector()); };
        DeformationProblem problem = SheetProblem(40, scaled, [&](KIVMathPoint q) { return scaled(q + kShift); });
        problem.box = {scaled({-5, -5, -5}), scaled({5, 5, 5})};
        // The half of the sheet where x is 0 or more loses its targets and has to follow the other
        // half. The sign of x does not depend on the scale, so the same points lose them each
        // time.
        std::erase_if(problem.targets, [&](const auto& target) { return problem.points[target.first][0] >= 0; });
        // The error grows with the lengths, so it is divided by the scale and one limit serves
        // 1e-9 and 1e9 alike.
        EXPECT_LT(problem.Error(problem.Deform()) / scale, 0.15 * kShift.Norm()) << scale;
    }
}

TEST(Deformation, FitsCoplanarCentresWithEitherSolver) {
    DeformationProblem problem = ShiftedSheet(40, kShift);
    problem.box = kFlatBox;
    for (const bool advanced : {false, true}) {
        // Lives for one round and is declared before the deformer, so in the second round the
        // variable stays set until the deformer is destroyed.
        std::optional<ScopedEnvironment> variable;
        if (advanced) variable.emplace("KIVImplicit_AdvancedMVD", "");
        TraceCapture traces;
        const auto deformer = problem.Initialize();
        ASSERT_EQ(deformer->Run(), 0);
        // With as many bounced voxels as active ones, none is free, and centres in a single plane
        // have to settle the motion in all three directions.
        EXPECT_TRUE(traces.Contains(" Active voxels 64 Bounced voxels 64\n"));

        DeformationProblem offPlane;
        // One point on the sheet, one above it and one beyond the box. A pure shift has to carry
        // over to all three almost exactly.
        for (const KIVMathPoint point : {KIVMathPoint(1, 2, 0), {1, 2, 3}, {-7, 0, -9}})
            offPlane.Add(point, point + kShift);
        PointMap deformed;
        ASSERT_EQ(deformer->ApplyDeformation(deformed, &offPlane.points), 0);
        EXPECT_LT(offPlane.Error(deformed), 1e-9);
    }
}

TEST(Deformation, LaysATiltedSheetFlat) {
    // The 30 is the tilt in degrees: an edge 5 away from the axis travels 2 * 5 * sin(15) = 2.59
    // through the turn alone.
    DeformationProblem problem = ShiftedSheet(80, kShift, 30);
    problem.box = kFarBox;
    EXPECT_LT(problem.Error(problem.Deform()), 2e-3);
}

TEST(Deformation, IsTheIdentityWithoutTargetsInTime) {
    // The second sheet has the same points and no shift, so its expected positions are the points
    // themselves.
    const DeformationProblem problem = ShiftedSheet(20, kShift), still = ShiftedSheet(20, {});
    PointMap tooMany = problem.targets;
    // No point has the index -1. With this extra entry the whole map has to go unused, its valid
    // entries included.
    tooMany[-1] = {};
    enum When { kNever, kTooLate, kTooMany };
    for (const When when : {kNever, kTooLate, kTooMany}) {
        const std::unique_ptr<KIVMathVolumeDeformation> deformer(
            KIVMathVolumeDeformation::Create(problem.points, 1000, 3, true, 0));
        if (when == kTooMany) deformer->SetDualPts(&tooMany, nullptr);
        deformer->Initialize(nullptr, &problem.box, 0, 0, nullptr);
        // Targets count only when they are set before Initialize. Later ones are ignored without
        // an error: Run still returns 0 and nothing moves.
        if (when == kTooLate) deformer->SetDualPts(&problem.targets, nullptr);
        PointMap deformed;
        ASSERT_EQ(deformer->Run(), 0);
        ASSERT_EQ(deformer->ApplyDeformation(deformed, nullptr), 0);
        EXPECT_LT(still.Error(deformed), 1e-12) << when;
    }
}

TEST(Deformation, RefinesToTheSameBitsOnAnyNumberOfThreads) {
    DeformationProblem problem = ShiftedSheet(80, kShift, 30);
    std::erase_if(problem.targets, [](const auto& target) { return target.first % 3 == 0; });
    problem.refine = true;
    problem.threadCount = 1;
    TraceCapture traces;
    const PointMap alone = problem.Deform();
    // Without refinement the comparison below would say nothing about it. The traces are read
    // here, before the other runs add theirs.
    EXPECT_GT(NumberAfter(traces, " Refinement created "), 0);
    // The text is absent, so this field is not thinned.
    EXPECT_EQ(NumberAfter(traces, " Size before SmoothVectorField "), -1);
    EXPECT_LT(problem.Error(alone), 0.1); // the edge of the sheet travels 2.6
    for (const int threadCount : {3, 64}) {
        problem.threadCount = threadCount;
        // Compared exactly, not within a limit: the way the work is split among threads must not
        // change even the rounding of a sum.
        EXPECT_TRUE(problem.Deform() == alone) << threadCount;
    }
}

TEST(Deformation, ThinsALargeFieldWithoutInventingMotion) {
    DeformationProblem problem = SheetProblem(
        256, [](KIVMathPoint q) { return q; }, [](KIVMathPoint q) { return q + KIVMathVector(0, 0, 0.001 * q.x); });
    // Six halvings give 64 cells a side, and 64 * 64 = 4096 in the plane.
    problem.depth = 6;
    problem.box = kFlatBox;
    TraceCapture traces;
    const auto deformer = problem.Initialize();
    DeformationProblem sample;
    // Takes 1772 of the 65536 points. The step is odd and shares no factor with the side of 256,
    // so the samples do not line up in a few columns.
    for (std::size_t k = 0; k < problem.points.size(); k += 37)
        sample.Add({problem.points[k][0], problem.points[k][1], 0}, problem.expected[k]);
    PointMap deformed;
    ASSERT_EQ(deformer->Run(), 0);
    ASSERT_EQ(deformer->ApplyDeformation(deformed, &sample.points), 0);
    // The edge of the sheet truly moves by 0.001 * 5 = 0.005, so a field that left everything at
    // rest would fail this limit.
    EXPECT_LT(sample.Error(deformed), 2e-3);
    EXPECT_EQ(NumberAfter(traces, " Size before SmoothVectorField "), 4096);
    // Merging four brothers of the plane into one takes 3 away: 532 merges leave 2500, still too
    // many, and the next leaves 2497.
    EXPECT_EQ(NumberAfter(traces, " Start Solve with "), 4096 - 3 * 533); // the first count of at most 2499
}

TEST(Deformation, FitsALargeFieldWholeWithTheAdvancedSolver) {
    DeformationProblem problem = ShiftedSheet(51, kShift); // a voxel for each point
    problem.depth = 6;
    problem.box = kFarBox;
    const ScopedEnvironment variable("KIVImplicit_AdvancedMVD", "");
    TraceCapture traces;
    const auto deformer = problem.Initialize();
    KIVMathMarshFunction* function = nullptr;
    ASSERT_EQ(deformer->Run(), 0);
    ASSERT_EQ(deformer->GetDeformation(&function), 0);
    // These 2601 voxels are more than the 2499 down to which the previous test sees a field
    // thinned, yet the advanced solver gets them all.
    EXPECT_EQ(NumberAfter(traces, " Start Solve with "), 51 * 51);
}

TEST(Deformation, TakesCoincidentPoints) {
    // Coincident points alone, then the same within a sheet, then points spread over 1.1e-9 in
    // all.
    for (const auto& [sheetSize, spread] : {std::pair(0, 0.0), {16, 0.0}, {16, 1e-10}}) {
        DeformationProblem problem = ShiftedSheet(sheetSize, kShift);
        for (int k = 0; k < 12; ++k) {
            const KIVMathPoint point(1 + spread * k, 2, 0);
            problem.Add(point, point + kShift);
        }
        // Twelve points in one place exceed ten in a leaf however often the cell is halved, so the
        // subdivision has to end by another rule.
        problem.maxPointsPerLeaf = 10;
        EXPECT_LT(problem.Error(problem.Deform()), 0.1 * kShift.Norm()) << sheetSize << ' ' << spread;
    }
}

TEST(Deformation, KeepsTheEmptyCellsInTheBandOfTheImplicitFunction) {
    // The 64 voxels with points are at z = -0.625. Empty ones: 64 at -1.875, and 16 at each of -3.75, 1.25 and 3.75.
    const struct {
        double low, high;
        int voxels;
    } cases[] = {{0, 0, 96}, {-2, -2, 160}, {-2, 0, 128}, {1.34, 3.66, 96}, {1.36, 3.64, 64}};
    const DeformationProblem problem = ShiftedSheet(40, kShift);
    Height height;
    KIVMathMarshFunction* function = &height;
    const std::vector<bool> shortMask(3);
    // A cell's value is the height of its centre, and cells with points stay whatever the band.
    // Equal limits leave the band open above: {0, 0} keeps 1.25 and 3.75, 64 + 32 = 96, and {-2,
    // -2} keeps -1.875 too, 160. {-2, 0} adds only -1.875, 128. The last two rows enclose a small
    // margin: centres 0.09 outside the band are kept, those 0.11 outside are not.
    for (const auto& c : cases) {
        TraceCapture traces;
        const std::unique_ptr<KIVMathVolumeDeformation> deformer(
            KIVMathVolumeDeformation::Create(problem.points, 1000, 3, false, 1));
        deformer->Initialize(&function, &problem.box, c.low, c.high, &shortMask);
        EXPECT_EQ(NumberAfter(traces, " Nb Leaves end "), c.voxels) << c.low << ' ' << c.high;
    }
}

TEST(Deformation, RefusesPointsWhoseDistancesVanishOrAreTooFar) {
    // Every length scaled alike. The field finds its frame from the squares of the distances between the voxels'
    // centres: where they vanished, the tilted sheet was missed by its own size. Down to a side of about 6e-162 they
    // do not, and the flat sheet is met there as at any scale. Beyond 1e30 the coordinates are refused.
    const DeformationProblem tilted = ShiftedSheet(80, {0, 0, 1}, 30), flat = ShiftedSheet(80, kShift);
    // At 1e-163 even the diagonal of the sheet, 1.4e-162, has a square of about 2e-324, which
    // rounds to zero because the smallest double is 4.9e-324. A length of 1e-160 still has a
    // square of 1e-320.
    const struct {
        const DeformationProblem& example;
        double scale;
        bool refused;
    } rows[] = {{tilted, 1, false},     {tilted, 1e20, false},  {flat, 1e-104, false},  {flat, 1e-160, false},
                {tilted, 1e-163, true}, {tilted, 1e-170, true}, {tilted, 1e-200, true}, {tilted, 1e-300, true},
                {flat, 1e-170, true},   {tilted, 1e30, true}};
    for (const auto& [example, scale, refused] : rows) {
        SCOPED_TRACE(testing::Message() << scale << (&example == &flat ? " flat" : " tilted"));
        DeformationProblem sheet = example;
        // The example's box is not scaled with the points and would no longer fit them.
        sheet.box = {};
        for (auto& point : sheet.points)
            for (double& x : point) x *= scale;
        for (auto& [index, target] : sheet.targets)
            for (double& x : target) x *= scale;
        TraceCapture traces;
        const auto deformer = sheet.Initialize();
        PointMap deformed;
        KIVMathMarshFunction* function = nullptr;
        // The elements of a braced list are evaluated from left to right, so Run comes before the
        // two calls that read its result.
        const int codes[] = {deformer->Run(), deformer->ApplyDeformation(deformed, nullptr),
                             deformer->GetDeformation(&function)};
        EXPECT_THAT(codes, testing::Each(refused ? 1 : 0));
        if (refused) {
            EXPECT_TRUE(deformed.empty() && !function);
            EXPECT_TRUE(traces.Contains(scale < 1 ? " the squares of their distances vanish " : " not finite "));
            continue;
        }
        for (auto& [index, position] : deformed)
            for (double& x : position) x /= scale;
        EXPECT_LT(example.Error(deformed), 2e-3);
    }
}

TEST(Deformation, RefusesBadInputAndCallsOutOfOrder) {
    const DeformationProblem sound = ShiftedSheet(8, kShift);
    DeformationProblem empty, badPoint = sound, badTarget = sound;
    badPoint.points[5][1] = NAN;
    badTarget.targets[5][2] = INFINITY;
    PointMap deformed;
    for (const DeformationProblem* problem : {&empty, &badPoint, &badTarget}) {
        const auto deformer = problem->Initialize();
        EXPECT_EQ(deformer->Run(), 1);
        EXPECT_EQ(deformer->ApplyDeformation(deformed, nullptr), 1);
    }

    std::unique_ptr<KIVMathVolumeDeformation> deformer(KIVMathVolumeDeformation::Create(sound.points, 9, 2, false, 1));
    EXPECT_EQ(deformer->Run(), 1);
    // Initializing after a refused Run does not make up for it: the next Run is refused as well.
    deformer->Initialize(nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(deformer->Run(), 1);

    deformer = sound.Initialize();
    KIVMathMarshFunction* function = nullptr;
    // Asking for the function too early fails, but does not spoil the Run below.
    EXPECT_EQ(deformer->GetDeformation(&function), 1);
    deformer->Initialize(nullptr, nullptr, 0, 0, nullptr); // ignored
    EXPECT_EQ(deformer->Run(), 0);
    // A deformer runs once; its result stays available, as the last call shows.
    EXPECT_EQ(deformer->Run(), 1);
    EXPECT_EQ(deformer->GetDeformation(nullptr), 1);
    EXPECT_EQ(deformer->ApplyDeformation(deformed, &badPoint.points), 1);
    EXPECT_TRUE(deformed.empty());
    // Having no points is refused in a problem but accepted in a request, where there is simply
    // nothing to move.
    EXPECT_EQ(deformer->ApplyDeformation(deformed, &empty.points), 0);
}

} // namespace
