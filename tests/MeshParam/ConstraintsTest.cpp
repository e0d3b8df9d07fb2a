/*
 * Checks how a flattening honours requested positions and angles, and when it refuses them. A
 * Flattening joins a mesh with its operator: requests are made first, Run solves, and the
 * resulting UVs are compared with a function of the original points. Run and the setters return 0
 * for success and 1 for a refusal. Flat meshes with a linear target have an exact answer, so they
 * are held to tight tolerances; curved ones are checked for exact borders and absence of folds.
 * Several tests repeat this for different configuration versions, because these change which
 * requests are accepted.
 */
#include "ParamFixtures.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <functional>

using namespace support;

namespace {

constexpr int kBeforeImprovedAngles = KIVZMDVersionLevel_ParamOpDontSolveWithRatio;

KIVMathPoint2D Stretched(const KIVMathPoint& p) {
    return {2 * p.x, p.y};
}

/// The square from (-3, -3) to (3, 3), of four vertices, around a round hole of eight: vertices 4 to 11.
TriangleMesh SquareWithAFineHole() {
    TriangleMesh mesh = MakeMesh({{3, 3, 0}, {-3, 3, 0}, {-3, -3, 0}, {3, -3, 0}}, {});
    const auto rim = [](int i) { return 4 + i % 8; };
    // Each square corner serves two rim edges, hence i / 2, and every even i adds the triangle on
    // a side of the square: 8 + 4 = 12 in all. The last triangle closes the ring, as rim(8) is 4
    // again. Triangles name rim points before these are added, so neighbours can be built only
    // after the loop.
    for (int i = 0; i < 8; ++i) {
        mesh.AddPoint({std::cos(i * KIVPI / 4), std::sin(i * KIVPI / 4), 0});
        mesh.AddTriangle(rim(i), i / 2, rim(i + 1));
        if (i % 2 == 0) mesh.AddTriangle(rim(i), (i / 2 + 3) % 4, i / 2);
    }
    mesh.BuildNeighbours();
    return mesh;
}

} // namespace

TEST(Constraints, AFlatMeshWhoseBoundaryStaysInPlaceDoesNotMove) {
    const std::pair<const char*, TriangleMesh> meshes[] = {
        {"sheet", Shuffled(Sheet(30, 20, 10, 5))}, {"star", Fan(10, 0, 0.382)}, {"two holes", Pierced({33, 15})}};
    for (const auto& [name, mesh] : meshes) {
        for (const int version : {kNewest, kBeforeImprovedAngles, kOldest}) {
            SCOPED_TRACE(testing::Message() << name << ", version " << version);
            Flattening flat(mesh, version);
            flat.op.AcceptInternalBoundarie(true);
            // The sheet is 10 long, so a limit of 1 would show up at once in the distance below if
            // it were applied to held positions.
            flat.op.SetUVBoxMaxLength(1); // ignored
            ASSERT_EQ(flat.Position(mesh.BoundaryVertices(), OwnXY), 0);
            ASSERT_EQ(flat.op.Run(nullptr), 0);
            EXPECT_LT(flat.DistanceFrom(OwnXY), 1e-8);
        }
    }
}

TEST(Constraints, PositionsOnOneLoopOrOnSeparatePartsAreEnough) {
    Flattening pierced(Pierced({24}));
    Flattening parts(Beside(Sheet(3, 3, 1, 1), Fan(6, 0)));
    // Declared in this order because fineHole copies its mesh from outline. One is then held only
    // by the square, the other only by its hole, and the loop that is not held must still land in
    // place.
    Flattening outline(SquareWithAFineHole()), fineHole(outline.mesh);
    pierced.Position({27, 28, 35, 36}, OwnXY);
    outline.Position({0, 1, 2, 3}, OwnXY);
    fineHole.Position({4, 5, 6, 7, 8, 9, 10, 11}, OwnXY);
    parts.Position(parts.mesh.BoundaryVertices(), OwnXY);
    for (Flattening* flat : {&pierced, &outline, &fineHole, &parts}) {
        flat->op.AcceptInternalBoundarie(true);
        ASSERT_EQ(flat->op.Run(nullptr), 0);
        EXPECT_LT(flat->DistanceFrom(OwnXY), 1e-8);
    }
}

TEST(Constraints, TheExtremitiesOfTheBorderAreItsCorners) {
    Flattening flat(Sheet(12, 8, 10, 5));
    TraceCapture traces;
    flat.op.ConstrainBorderExtremities(4);
    EXPECT_TRUE(traces.Contains("Invalid delta angle"));
    // Here 1 is the answer of a call that took effect, unlike Run, where 1 is a refusal.
    ASSERT_EQ(flat.op.ConstrainBorderExtremities(0.5), 1);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_LT(flat.DistanceFrom(OwnXY), 1e-8);

    // On a curved mesh they alone are held, and a second flattening restores their angles as far as it can.
    Flattening cap(SphericalCap(8, 0.6, 0));
    ASSERT_EQ(cap.op.ConstrainBorderExtremities(0.8), 1);
    ASSERT_EQ(cap.op.Run(nullptr), 0);
    // Rows hold 9 vertices, so these are the four corners. Vertex 4 is the middle of the first row
    // and must have moved, which shows that the rest of the border was left free.
    for (const int vertex : {0, 8, 72, 80}) EXPECT_EQ(cap.UV(vertex), OwnXY(cap.mesh.Point(vertex)));
    EXPECT_GT(cap.UV(4).DistanceTo(OwnXY(cap.mesh.Point(4))), 1e-3);
    EXPECT_FALSE(cap.Overlaps());
}

TEST(Constraints, ASquareStretchesLinearlyOntoARectangle) {
    Flattening flat(Shuffled(Sheet(20, 20, 1, 1)));
    flat.Position(flat.mesh.BoundaryVertices(), Stretched);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_LT(flat.DistanceFrom(Stretched), 1e-8);
    EXPECT_THAT(flat.Limits(), testing::ElementsAre(0, 0, 2, 1));
}

TEST(Constraints, ACapFillsTheOutlineThatItIsGiven) {
    for (const int version : {kNewest, kOldest}) {
        Flattening flat(SphericalCap(15, 0.7), version);
        flat.Position(flat.mesh.BoundaryVertices(), OwnXY);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        for (const int vertex : flat.mesh.BoundaryVertices())
            EXPECT_EQ(flat.UV(vertex), OwnXY(flat.mesh.Point(vertex)));
        EXPECT_EQ(flat.CountFolds(), 0);
    }
}

TEST(Constraints, AnOutlineThatFoldsTheMeshIsTriedTwiceAndKept) {
    Flattening flat(Sheet(10, 10, 1, 1));
    flat.Position(flat.mesh.BoundaryVertices(), Horseshoe);
    TraceCapture traces;
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_TRUE(traces.Contains(" h : "));
    for (const int vertex : flat.mesh.BoundaryVertices())
        EXPECT_EQ(flat.UV(vertex), Horseshoe(flat.mesh.Point(vertex)));
    // Run reports success even for a folded result, with the outline met exactly; a caller learns
    // of the fold only from IsTwisted, whose return value is a status and not the answer.
    unsigned char twisted = false;
    EXPECT_EQ(flat.op.IsTwisted(twisted), 0);
    EXPECT_TRUE(twisted);
}

TEST(Constraints, PrescribedAnglesAreMet) {
    for (const int version : {kNewest, kOldest}) {
        Flattening flat(SphericalCap(10), version);
        KIVRawCollint vertices(flat.mesh.BoundaryVertices());
        KIVRawColldouble angles;
        // The angles must add up to those of a closed polygon. The border has 40 vertices: 4 *
        // pi/2 + 36 * pi = 38 pi, which is (40 - 2) pi.
        for (const int v : vertices) angles.Append(v == 0 || v == 10 || v == 110 || v == 120 ? KIVPI / 2 : KIVPI);
        ASSERT_EQ(flat.op.SetAngleAroundVtx(vertices, angles), 0);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        for (int i = 1; i <= vertices.Size(); ++i) EXPECT_NEAR(AngleSum(flat, vertices[i]), angles[i], 1e-8);
    }
}

TEST(Constraints, TheOlderLevelsAccumulatePositionsAnywhere) {
    for (const int level : {1, 2}) {
        Flattening flat(Sheet(4, 4, 1, 1, 0), kOldest, level);
        KIVRawCollint corner{0}, centreTwice{12, 12};
        // Vertex 12 is the centre (0.5, 0.5), an interior point. Its second position replaces the
        // first, so it goes to (-1, 1), while vertex 0 stays at the origin from the earlier call.
        // Together they fix a quarter turn with scale 2: (x, y) to (-2y, 2x).
        KIVRawColldouble origin{0, 0}, turned{9, 9, -1, 1};
        ASSERT_EQ(flat.op.SetConstrainedUV(&corner, &origin), 0);
        EXPECT_EQ(flat.op.Run(nullptr), 1);
        ASSERT_EQ(flat.op.SetConstrainedUV(&centreTwice, &turned), 0);
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        EXPECT_LT(flat.DistanceFrom([](const KIVMathPoint& p) { return KIVMathPoint2D(-2 * p.y, 2 * p.x); }), 1e-8);
    }
}

// The level decides which form of the positions is taken; a recent configuration always takes the newest level.
TEST(Constraints, OnlyAnOldConfigurationKeepsTheLevelItIsGiven) {
    for (const int version : {kOldest, KIVZMDVersionLevel_ParameterizeOperatorLevel1 - 1, kNewest}) {
        for (const int level : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", level " << level);
            Flattening flat(Sheet(2, 2, 1, 1, 0), version, level);
            const bool isKept = version < KIVZMDVersionLevel_ParameterizeOperatorLevel1;
            KIVRawCollint vertices{0, 8};
            KIVRawColldouble uv{0, 0, 1, 1}, angles{0, 0};
            // The form without angles needs an old version and a level above 0; the form with
            // angles needs a newer version. With an old version and level 0 both are refused.
            EXPECT_EQ(flat.op.SetConstrainedUV(&vertices, &uv), isKept && level > 0 ? 0 : 1);
            EXPECT_EQ(flat.op.SetConstrainedUV(&vertices, &uv, &angles), isKept ? 1 : 0);
        }
    }
}

TEST(Constraints, SettersRefuseBadInputAndChangeNothing) {
    Flattening flat(Sheet(3, 3, 3, 3, 0)), old(flat.mesh, kOldest, 2);
    // Two positions settle the place, turn and scale of a flat sheet. Had any refused call below
    // left a trace, such as vertex 1 at (5, 5), the final distance from OwnXY would show it.
    ASSERT_EQ(flat.Position({0, 15}, OwnXY), 0);
    KIVRawCollint one{1}, outside{16}, negative{-1}, none;
    KIVRawColldouble uv{5, 5}, notFinite{5, NAN}, angle{1}, infinite{INFINITY}, empty;
    EXPECT_EQ(flat.op.SetConstrainedUV(&outside, &uv, &angle), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&negative, &uv, &angle), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&one, &notFinite, &angle), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&one, &uv, &uv), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&none, &empty, &empty), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&one, &uv, nullptr), 1);
    EXPECT_EQ(flat.op.SetConstrainedUV(&one, &uv), 1);
    EXPECT_EQ(flat.op.SetAngleAroundVtx(outside, angle), 1);
    EXPECT_EQ(flat.op.SetAngleAroundVtx(one, infinite), 1);
    EXPECT_EQ(flat.op.SetWeights(nullptr, 0, 0), 1);
    // 54 is three weights for each of the 18 triangles, so the count fits and only the values are
    // wrong.
    EXPECT_EQ(flat.op.SetWeights(std::vector<double>(54, NAN).data(), 0, 0), 1);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_LT(flat.DistanceFrom(OwnXY), 1e-9);

    EXPECT_EQ(old.op.SetConstrainedUV(&one, &uv, &angle), 1);
    EXPECT_EQ(old.op.SetAngleAroundVtx(one, angle), 1);
    EXPECT_EQ(old.op.SetConstrainedUV(&outside, &uv), 1);
    EXPECT_EQ(old.op.Run(nullptr), 0);

    KIVParamOperator late(nullptr);
    EXPECT_EQ(late.SetWeights(uv.Items().data(), 0, 0), 1);
    // Without a mesh there is no vertex count to check 16 against, so the angle is accepted here
    // and refused by Run once the mesh turns out to have 16 vertices, 0 to 15.
    EXPECT_EQ(late.SetAngleAroundVtx(outside, angle), 0);
    late.SetMesh(old.mesh.triangles.data(), old.mesh.neighbours.data(), old.mesh.coordinates.data(), 18, 16);
    EXPECT_EQ(late.Run(nullptr), 1);
}

TEST(Constraints, RunRefusesWhatCannotBeMet) {
    struct Case {
        const char* message;
        std::function<void(Flattening&)> constrain;
    };
    const auto onALine = [](const KIVMathPoint& p) { return KIVMathPoint2D(p.x + p.y, 0); };
    const Case cases[] = {
        {"interior point is prohibited",
         [](Flattening& f) {
             f.Position({0, 5}, OwnXY);
         }},
        {" WRONG FIX POINTS ", [](Flattening& f) { f.Position({0}, OwnXY); }},
        {" PositionConstraints are degenerate",
         [&](Flattening& f) {
             // Vertices 2, 3 and 7 go to u = 2, 3 and 4 with v = 0: distinct points, but all on
             // one line.
             f.Position({2, 3, 7}, onALine);
         }},
        {"Multi-constraints around vtx",
         [](Flattening& f) {
             f.Position({0, 1, 2, 1}, OwnXY);
         }},
    };
    for (const Case& c : cases) {
        Flattening flat(Sheet(3, 3, 3, 3, 0));
        c.constrain(flat);
        // Opened after the requests were made, so the message found must come from Run itself.
        TraceCapture traces;
        EXPECT_EQ(flat.op.Run(nullptr), 1) << c.message;
        EXPECT_TRUE(traces.Contains(c.message)) << traces.Text();
    }
}
