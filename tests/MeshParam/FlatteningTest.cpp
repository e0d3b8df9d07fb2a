/*
 * Runs the flattening operator on small generated meshes and compares the flat result with what
 * geometry predicts: kept lengths, known angles, no folds, a stationary energy. A typical test
 * builds a Flattening from a mesh, sets weights, a scale or a callback on its op, calls Run, and
 * reads angles, limits or distortion once Run has returned 0. Debug switches come from
 * ScopedEnvironment objects, whose scope decides which runs see them. The last two tests use no
 * mesh and hand a matrix straight to the iterative solver.
 */
#include "KIVParamOpSparseSymMatrix.h"
#include "ParamFixtures.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

using namespace support;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

// Corners are counted through all triangles, three to each, so corner / 3 is the triangle. The sum
// corner + k goes to Vertex unreduced, which relies on Vertex wrapping it round the triangle:
// corner 7 is the second corner of triangle 2, measured between the edges to the third and the
// first.
double AngleInSpace(const TriangleMesh& mesh, int corner) {
    const auto point = [&](int k) { return mesh.Point(mesh.Vertex(corner / 3, corner + k)); };
    return (point(1) - point(0)).GetAngleTo(point(2) - point(0));
}

/// The angles in space, scaled to a full turn around each interior vertex.
std::vector<double> OptimalAngles(const TriangleMesh& mesh) {
    std::vector<double> angles, sums(mesh.NbVertices());
    for (int corner = 0; corner < 3 * mesh.NbTriangles(); ++corner)
        sums[mesh.triangles[corner]] += angles.emplace_back(AngleInSpace(mesh, corner));
    // A boundary vertex gets a full turn in place of its measured sum, so the factor below is 1
    // and its angles stay as they are in space. Inside, angles that add up to 300 degrees are each
    // multiplied by 1.2.
    for (const int vertex : mesh.BoundaryVertices()) sums[vertex] = 2 * KIVPI;
    for (std::size_t corner = 0; corner < angles.size(); ++corner)
        angles[corner] *= 2 * KIVPI / sums[mesh.triangles[corner]];
    return angles;
}

/// The largest derivative, along a coordinate of a vertex, of the sum of weight (angle / optimal angle - 1)^2.
double LargestEnergySlope(Flattening& flat, const std::vector<double>& weights) {
    const std::vector<double> optimal = OptimalAngles(flat.mesh);
    // The image keeps the triangles and takes the flat positions at z = 0, so AngleInSpace
    // measures the flat angles as well.
    TriangleMesh image = flat.mesh;
    for (int vertex = 0; vertex < image.NbVertices(); ++vertex)
        std::ranges::copy(std::array{flat.UV(vertex).x, flat.UV(vertex).y, 0.0}, &image.coordinates[3 * vertex]);
    // Shifts one coordinate in place and then puts the saved value back. Subtracting the shift
    // instead could leave a rounding error behind for the derivatives that follow.
    const auto energy = [&](double& coordinate, double shift) {
        const double original = std::exchange(coordinate, coordinate + shift);
        double sum = 0;
        for (std::size_t c = 0; c < optimal.size(); ++c)
            sum += weights[c] * std::pow(AngleInSpace(image, c) / optimal[c] - 1, 2);
        coordinate = original;
        return sum;
    };
    double worst = 0;
    // This is a central difference over a distance of 2e-6. The z coordinates are shifted too,
    // which adds nothing: raising and lowering a vertex by the same amount gives mirror images
    // with equal angles.
    for (double& x : image.coordinates) worst = Worst(worst, std::abs(energy(x, 1e-6) - energy(x, -1e-6)) / 2e-6);
    return worst;
}

} // namespace

TEST(Flattening, KeepsEveryLengthOfADevelopableSurface) {
    struct Case {
        int cells, version, level;
    };
    for (const Case c : {Case{100, kNewest, 3},
                         {1, kNewest, 3},
                         {1, kOldest, 3},
                         {30, kOldest, 3},
                         {30, kOldest, 2},
                         {30, kOldest, 1}}) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells, version " << c.version << ", level " << c.level);
        Flattening sheet(Oblique(Sheet(c.cells, c.cells, 10, 5)), c.version, c.level);
        Flattening strip(CylinderStrip(c.cells, c.cells, 3, 2), c.version, c.level);
        for (Flattening* flat : {&sheet, &strip}) {
            // The mapping function has to be requested before Run; the last check of this loop
            // expects to find it afterwards.
            flat->op.ResultAsFunction();
            ASSERT_EQ(flat->op.Run(nullptr), 0);
            EXPECT_LT(flat->LengthError(), 1e-6);
            EXPECT_EQ(flat->CountFolds(), 0);
            EXPECT_FALSE(flat->Overlaps());
            double u = 0, v = 0, minimum = 0, maximum = 0, middle = 0;
            EXPECT_EQ(flat->op.GetUVforVertex(flat->mesh.NbVertices() - 1, u, v), 1);
            EXPECT_EQ(flat->op.ComputeDistortion(0, minimum, maximum, middle), 1);
            EXPECT_NEAR(middle, 1, 1e-6);
            EXPECT_NE(flat->op.GetMappingFunction(), nullptr);
        }
        // Oblique has turned the sheet in space, so finding 10 along u and 5 along v also shows
        // that the result is laid along the axes, long side first.
        const auto limits = sheet.Limits();
        EXPECT_NEAR(limits[2] - limits[0], 10, 1e-5);
        EXPECT_NEAR(limits[3] - limits[1], 5, 1e-5);
    }
}

TEST(Flattening, RoundingSpoilsNeitherALongStripNorAMeshThatStartsWithANeedle) {
    TriangleMesh needle = Sheet(40, 40, 1, 1, 0);
    // Index 3 is the x of vertex 1, which moves from 1/40 to 2.5e-7. That leaves the mesh with an
    // edge some 100000 times shorter than its neighbours right at the start.
    needle.coordinates[3] *= 1e-5;
    for (const auto& [mesh, tolerance] : {std::pair{Sheet(5000, 1, 5000, 1), 1e-9}, {needle, 1e-4}}) {
        Flattening flat(mesh);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        EXPECT_LT(flat.LengthError(), tolerance);
    }
}

TEST(Flattening, OpensAConeIntoARegularPolygon) {
    for (const int count : {3, 6, 50}) {
        Flattening flat(Fan(count, 1));
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        // By symmetry the flat triangles are equal, so the apex angles share a full turn and the
        // other two angles of a triangle are alike: 120, 30 and 30 degrees for a count of 3, and
        // 60 throughout for 6. Fan writes the apex first in each triangle, hence corner % 3 == 0.
        const double apex = 2 * KIVPI / count;
        for (int corner = 0; corner < 3 * count; ++corner)
            EXPECT_NEAR(flat.Angle(corner), corner % 3 == 0 ? apex : (KIVPI - apex) / 2, 1e-8) << count;
    }
}

TEST(Flattening, DoesNotDependOnThePlaceOrTheNumberingOfTheMesh) {
    const TriangleMesh cap = SphericalCap(30, 2);
    Random random;
    const std::vector<int> newVertex = random.Permutation(cap.NbVertices()),
                           newTriangle = random.Permutation(cap.NbTriangles());
    Flattening flat(cap), other(Oblique(Renumbered(cap, newVertex, newTriangle)));
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    ASSERT_EQ(other.op.Run(nullptr), 0);
    EXPECT_FALSE(flat.Overlaps());
    double worst = 0;
    // Angles are compared because they do not change when the result is moved, turned or scaled.
    // Triangle t of the cap is triangle newTriangle[t] of the other mesh, with its corners in the
    // same order.
    for (int corner = 0; corner < 3 * cap.NbTriangles(); ++corner)
        worst = Worst(worst, std::abs(flat.Angle(corner) - other.Angle(3 * newTriangle[corner / 3] + corner % 3)));
    EXPECT_LT(worst, 1e-6);
}

TEST(Flattening, LeavesNoFoldInARoughPatchWithSlivers) {
    Random random;
    const auto terrain = [&](double s, double t) {
        // Cubing s crowds the columns together near s = 0, where the slivers arise: s = 0.1 lands
        // at x = 0.001. The random height carries a factor s * s, so it fades out where the cells
        // are narrow.
        const double x = s * s * s;
        return KIVMathPoint(x, t, 0.3 * std::sin(7 * x) * std::cos(5 * t) + 0.02 * s * s * random.Uniform());
    };
    Flattening flat(Shuffled(GridMesh(30, 30, terrain, 0.249)));
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_EQ(flat.CountFolds(), 0);
    EXPECT_FALSE(flat.Overlaps());
}

// Each mesh is a spike beside a triangle whose points lie on a line.
TEST(Flattening, ARejectedStepDoesNotPassForConvergence) {
    const TriangleMesh meshes[] = {
        MakeMesh({{3, 4, 100}, {5, 4, 0}, {1, -4, 0}, {0, 3, 0}, {3, 0, 0}, {1, 2, 0}},
                 {0, 1, 3, 2, 1, 4, 1, 0, 4, 0, 3, 5, 2, 4, 5, 3, 2, 5, 4, 0, 5}),
        MakeMesh({{3, 1, 40}, {2, 9, 0}, {-1, -6, 0}, {-2, 2, 0}, {-4, 6, 0}, {5, -3, 0}, {6, 4, 0}, {-5, 8, 0}},
                 {0, 1, 3, 2, 0, 3, 1, 0, 6, 3, 1, 4, 0, 2, 5, 0, 5, 6, 2, 3, 7, 3, 4, 7, 4, 1, 7})};
    for (const TriangleMesh& mesh : meshes) {
        Flattening flat(mesh);
        // Either outcome is accepted, a failure code or a result without folds; what may not
        // happen is a return of 0 with a folded mesh.
        EXPECT_TRUE(flat.op.Run(nullptr) != 0 || flat.CountFolds() == 0);
    }
}

// Every flat mesh meets the constraints, so the energy must be stationary when any one vertex moves.
TEST(Flattening, MinimisesTheWeightedEnergyOfTheAngles) {
    const TriangleMesh cap = SphericalCap(5, 1.5);
    for (const int edgeMode : {-1, 0, 1}) {
        SCOPED_TRACE(edgeMode);
        Random random;
        std::vector<double> given(cap.triangles.size(), 1), weights = given;
        Flattening flat(cap);
        // For mode -1 SetWeights is not called, and the energy is checked with all weights equal
        // to 1.
        if (edgeMode >= 0) {
            for (int corner = 0; corner < std::ssize(given); ++corner) {
                const auto point = [&](int k) { return cap.Point(cap.Vertex(corner / 3, corner + k)); };
                given[corner] = random.Uniform(1, 3);
                // The weight in the energy is the square of the given one, times the length of the
                // edge opposite the corner in mode 1. A given weight of 2 facing an edge of length
                // 3 counts as 12.
                weights[corner] = given[corner] * given[corner] * (edgeMode == 1 ? point(1).DistanceTo(point(2)) : 1);
            }
            ASSERT_EQ(flat.op.SetWeights(given.data(), edgeMode, 0), 0);
        }
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        EXPECT_LT(LargestEnergySlope(flat, weights), 1e-6);
    }
}

TEST(Flattening, TakesItsScaleFromTheHeaviestCornersOrFromALongEdge) {
    const TriangleMesh cap = SphericalCap(20, 2);
    // A cap of 20 cells a side has 21 vertices in a row, so this is vertex 220, in the middle of
    // row 10.
    const int pole = 10 * 21 + 10;
    std::vector<double> weights;
    for (const int vertex : cap.triangles) weights.push_back(vertex == pole ? 1.5 : 1);
    for (const int scaleMode : {0, 1}) {
        Flattening flat(cap);
        flat.op.SetWeights(weights.data(), 0, scaleMode);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        double atPole = 0;
        ASSERT_EQ(flat.op.GetDistortionforVertex(pole, atPole), 1);
        // One line checks both modes: with scaleMode 1 the distortion at the heavy pole must be 1
        // to rounding, and with 0 it must not be.
        EXPECT_EQ(std::abs(atPole - 1) < 1e-12, scaleMode == 1) << atPole;
    }

    Flattening regular(Fan(5, 1));
    // Spokes and rim cannot both keep their lengths. In space the spokes measure 1.414 and the rim
    // edges 1.176; in a flat regular pentagon with the same rim the spokes come down to 1.
    regular.op.IsRegular();
    ASSERT_EQ(regular.op.Run(nullptr), 0);
    EXPECT_NEAR(regular.LengthRatio(1), 1, 1e-12); // an edge of the rim

    // The one heavy corner is at a vertex whose number is no triangle's, and is too few for a mean.
    Flattening square(Sheet(1, 1, 2, 1, 0));
    // The array dies at the end of this statement, before Run, so the test relies on SetWeights
    // keeping its own copy of the values.
    ASSERT_EQ(square.op.SetWeights(std::array{1.0, 1.0, 2.0, 1.0, 1.0, 1.0}.data(), 0, 1), 0);
    ASSERT_EQ(square.op.Run(nullptr), 0);
    EXPECT_LT(square.LengthError(), 1e-12);
}

TEST(Flattening, LevelZeroLaysBlocksOutToTheSizeOfTheMesh) {
    const TriangleMesh sheet = Sheet(40, 25, 10, 5);
    for (const TriangleMesh& mesh : {sheet, Shuffled(sheet), MakeMesh({{0, 0, 0}, {10, 0, 0}, {0, 5, 0}}, {0, 1, 2})}) {
        Flattening flat(mesh, kOldest, 0);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        // Lengths are compared after allowing for one common scale, taken from the first edge. The
        // size itself is checked below through the diagonal of the limits, which does not depend
        // on which side lies along u.
        EXPECT_LT(flat.LengthError(flat.LengthRatio(0)), 1e-5);
        EXPECT_EQ(flat.CountFolds(), 0);
        const auto limits = flat.Limits(); // 0.001 wider than the result on each side
        EXPECT_NEAR(std::hypot(limits[2] - limits[0] - 0.002, limits[3] - limits[1] - 0.002), std::hypot(10, 5), 1e-12);
    }
    Flattening flat(sheet, kOldest, 0);
    std::array<double, 4> box{0, 0, 1, 1};
    ASSERT_EQ(flat.op.Run(box.data()), 0);
    EXPECT_EQ(flat.Limits(), box);
    // Vertex 0 is a corner of the sheet and may land at either end of u, hence the minimum. A
    // width of 1 with a margin of 0.001 on each side makes 1.002, and fitting that to the unit box
    // puts the vertex 0.000998 from the side.
    EXPECT_NEAR(std::min(flat.UV(0).x, 1 - flat.UV(0).x), 0.001 / 1.002, 1e-6);
}

TEST(Flattening, EveryConstructorGivesTheSameResult) {
    TriangleMesh mesh = Sheet(4, 2, 4, 1, 0);
    std::vector<float> floats(mesh.coordinates.begin(), mesh.coordinates.end());
    const int nbTriangles = mesh.NbTriangles(), nbVertices = mesh.NbVertices();
    KIVParamOperator fromFloats(mesh.triangles.data(), mesh.neighbours.data(), floats.data(), nbTriangles, nbVertices,
                                -1);
    // The floats are dropped before the first Run, so fromFloats cannot go on reading the array it
    // was given.
    floats = {};
    KIVParamOperator plain(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), nbTriangles,
                           nbVertices, 2);
    KIVParamOperator late(nullptr);
    EXPECT_EQ(late.Run(nullptr), 1);
    late.SetMesh(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), nbTriangles, nbVertices);
    // Had this call replaced the mesh, late would flatten a single triangle and miss the limits
    // expected below.
    late.SetMesh(mesh.triangles.data(), mesh.neighbours.data(), mesh.coordinates.data(), 1, 3); // refused
    for (KIVParamOperator* op : {&fromFloats, &plain, &late}) {
        std::array<double, 4> limits{};
        // Centring the 4 by 1 sheet on the origin fixes the limits at plus and minus 2 and 0.5,
        // whatever constructor was used.
        op->SetBoxCenterAs(0, 0);
        ASSERT_EQ(op->Run(nullptr), 0);
        op->GetUVLimits(limits.data());
        EXPECT_THAT(limits, Pointwise(DoubleNear(1e-9), {-2.0, -0.5, 2.0, 0.5}));
    }
}

// Weights this large leave the residual far above its absolute tolerance, although the angles are as good as can be.
TEST(Flattening, RunningOutOfIterationsFailsUnlessTheVersionOrASwitchForgivesIt) {
    const auto run = [](int version) {
        Flattening flat(SphericalCap(6), version, 1);
        // In this mode the given weights are squared, so each angle weighs 1e10 in the energy. The
        // vector is a temporary that is gone before Run.
        flat.op.SetWeights(std::vector<double>(flat.mesh.triangles.size(), 1e5).data(), 0, 0);
        TraceCapture traces;
        const int code = flat.op.Run(nullptr);
        EXPECT_TRUE(traces.Contains(" More than max number of iterations ")) << traces.Text();
        // A code of 0 is allowed after the iterations run out, but then the result may not
        // overlap.
        EXPECT_TRUE(code != 0 || !flat.Overlaps());
        return code;
    };
    EXPECT_EQ(run(kOldest), 1);
    EXPECT_EQ(run(KIVZMDVersionLevel_ParamOpStabilitySolve4NoIntVtx), 1);
    EXPECT_EQ(run(KIVZMDVersionLevel_ZMDL31GAHF1), 0);
    EXPECT_EQ(run(kNewest), 0);
    // Declared after the four runs above, so that only the last one sees the switch; it turns the
    // code of the same version from 1 to 0.
    const ScopedEnvironment force("LNQ_ParamOpForceReconstruct", "1");
    EXPECT_EQ(run(kOldest), 0);
}

TEST(Flattening, DebugSwitchesOverrideTheConfiguration) {
    const ScopedEnvironment iterations("LNQ_ForceNbIter", "40"), noRatios("LNQ_ParamOpDontSolveWithRatio", "1");
    Flattening stretched(Sheet(5, 5, 1, 1), kOldest);
    const auto doubled = [](const KIVMathPoint& p) { return KIVMathPoint2D(2 * p.x, p.y); };
    stretched.Position(stretched.mesh.BoundaryVertices(), doubled);
    TraceCapture traces;
    ASSERT_EQ(stretched.op.Run(nullptr), 0);
    EXPECT_LT(stretched.DistanceFrom(doubled), 1e-8); // with the ratios solved the map is not linear
    EXPECT_TRUE(traces.Contains("NbIter =40"));

    // Both earlier switches are still in force here. The new one has to be set before the
    // Flattening below is built and run, and its level is refused although the configured one is
    // valid.
    const ScopedEnvironment level("LNQ_ParamOpLevelToTest", "-5");
    EXPECT_EQ(Flattening(stretched.mesh, kNewest).Position({0, 1}, OwnXY), 1);
}

// The switch is read when the library is loaded, and this style of test starts the program afresh.
TEST(FlatteningDeathTest, ASwitchLeavesTheScaleOfTheFirstEdge) {
    const auto runAndExit = [](bool keepsItsLength) {
        Flattening flat(Fan(5, 1));
        // The exit code is the verdict: 0 when Run succeeds and the first edge, a spoke, keeps its
        // length exactly when expected. _Exit leaves at once, without destructors or exit
        // handlers.
        std::_Exit(flat.op.Run(nullptr) != 0 || (std::abs(flat.LengthRatio(0) - 1) < 1e-4) != keepsItsLength);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool isSet : {false, true}) {
        // The variable is set in the parent, so the child process already has it when its
        // libraries load.
        const ScopedEnvironment noCorrection("_KIVParamImplementation_NoCorrectionRatio", isSet ? "1" : "0");
        EXPECT_EXIT(runAndExit(isSet), testing::ExitedWithCode(0), "");
    }
}

TEST(Flattening, ReportsProgressAndStopsAtAnyCall) {
    std::vector<double> seen;
    std::size_t stopAt = 0;
    // The callback records each percentage and asks for a stop when the count reaches stopAt. With
    // stopAt at 0 it never does, since the count is at least 1 by then.
    const auto bar = KIVRef<KIVZMDProgressBar>::Adopt(new KIVZMDProgressBar([&](double percent) {
        seen.push_back(percent);
        return seen.size() == stopAt;
    }));
    Flattening flat(SphericalCap(4));
    flat.op.SetCallback(bar.Get());
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_THAT(seen, testing::IsSupersetOf({0.0, 1.0, 10.7, 98.0, 100.0}));

    // The full run above has shown how many calls there are, and each one is now tried as the
    // stopping point, from the last to the first. The count afterwards proves that no call follows
    // a stop.
    for (stopAt = seen.size(); stopAt > 0; --stopAt) {
        seen.clear();
        EXPECT_EQ(flat.op.Run(nullptr), -110);
        EXPECT_EQ(seen.size(), stopAt);
    }
    // The loop has left stopAt at 0, so this run goes to the end and shows that the operator still
    // works after being stopped.
    EXPECT_EQ(flat.op.Run(nullptr), 0);
}

TEST(ReducedMatrix, SolvesAnIndefiniteSystemPairedOrNot) {
    constexpr int kSize = 12;
    Random random;
    std::array<std::array<double, kSize>, kSize> dense{};
    std::vector<int> starts{0}, columns;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column <= row; ++column) {
            // Whole blocks of 2 by 2 are left out, here those two or five blocks below the
            // diagonal, so the same pattern serves the paired matrix.
            if ((row / 2 - column / 2) % 3 == 2) continue;
            // The diagonal stays near 4 in even rows and near -4 in odd ones, which makes the
            // matrix indefinite. Only the lower triangle is listed, in ascending columns; dense
            // gets both halves for computing rhs.
            dense[row][column] = dense[column][row] = random.Uniform(-1, 1) + (row == column ? 4 - 8 * (row % 2) : 0);
            columns.push_back(column);
        }
        starts.push_back(static_cast<int>(columns.size()));
    }
    std::array<double, kSize> expected{}, rhs{}, x{};
    for (double& value : expected) value = random.Uniform(-1, 1);
    for (int row = 0; row < kSize; ++row)
        rhs[row] = std::inner_product(expected.begin(), expected.end(), dense[row].begin(), 0.0);

    for (const bool paired : {false, true}) {
        KIVParamOpSparseSymMatrix matrix(kSize, starts.back(), paired);
        // Row starts and column indexes go in before At is used to write the values.
        std::ranges::copy(starts, matrix.GetRowStarts());
        std::ranges::copy(columns, matrix.GetColumnIndexes());
        for (int row = 0; row < kSize; ++row)
            for (int k = starts[row]; k < starts[row + 1]; ++k) matrix.At(row, columns[k]) = dense[row][columns[k]];
        ASSERT_EQ(matrix.SolveMinRes(rhs.data(), x.data(), 1e-12), 0);
        EXPECT_THAT(x, Pointwise(DoubleNear(1e-9), expected));
        // x still holds the previous solution, so the exact zeros expected next show that a zero
        // right side overwrites it.
        ASSERT_EQ(matrix.SolveMinRes(std::array<double, kSize>{}.data(), x.data(), 1e-12), 0);
        EXPECT_THAT(x, testing::Each(0.0));
    }
}

TEST(ReducedMatrix, DoesNotChaseRoundingErrorsThroughASingularMatrix) {
    constexpr int kSize = 2000;
    KIVParamOpSparseSymMatrix diagonal(kSize, kSize, false);
    std::iota(diagonal.GetRowStarts(), diagonal.GetRowStarts() + kSize + 1, 0);
    std::iota(diagonal.GetColumnIndexes(), diagonal.GetColumnIndexes() + kSize, 0);
    // Row 0 is left out, so its diagonal entry is not set and the matrix is singular.
    for (int row = 1; row < kSize; ++row) diagonal.At(row, row) = 1 + double(row) / kSize;
    std::vector<double> rhs(kSize, 1e-13), x(kSize);
    // No x can produce this entry, as row 0 is zero. The right side has a norm of about 4.5e-12,
    // of which 3e-16 is about 7e-5, more than the 1e-5 passed in; the solver must still return 0
    // without letting x[0] grow.
    rhs[0] = 3e-16;
    ASSERT_EQ(diagonal.SolveMinRes(rhs.data(), x.data(), 1e-5), 0);
    EXPECT_NEAR(x[kSize / 2], 1e-13 / 1.5, 1e-15);
    EXPECT_LT(std::abs(x[0]), 1e-13);
}
