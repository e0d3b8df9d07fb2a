/*
 * Flattens small meshes and checks the answers about the result: the 3D point under a UV position,
 * distortions, scaling corrections, limits and the mapping function. The tests build a Flattening,
 * call Run on its operator, and compare with the mesh or with ratios worked out by hand. Run and
 * InflateUVLimits return 0 on success, but the point, distortion and correction queries return 1
 * on success and 0 when they have no answer, as before Run.
 */
#include "ParamFixtures.h"

#include <gmock/gmock.h>

using namespace support;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

struct Summary {
    double minimum = 0, maximum = 0, middle = 0;
};

int Compute(Flattening& flat, int type, Summary& s) {
    return flat.op.ComputeDistortion(type, s.minimum, s.maximum, s.middle);
}

// Ascending, so an index is a rank. The return codes are dropped, so distortions must already
// exist, as after Run(nullptr) or ComputeDistortion.
std::vector<double> SortedDistortions(Flattening& flat) {
    std::vector<double> values(flat.mesh.NbVertices());
    for (int vertex = 0; vertex < std::ssize(values); ++vertex) flat.op.GetDistortionforVertex(vertex, values[vertex]);
    std::ranges::sort(values);
    return values;
}

/// The largest error of the point found under the centroid of each triangle.
double CentroidError(Flattening& flat) {
    double worst = 0;
    for (int t = 0; t < flat.mesh.NbTriangles(); ++t) {
        const auto point = [&](int k) { return flat.mesh.Point(flat.mesh.Vertex(t, k)).AsVector(); };
        const KIVMathPoint2D uv =
            flat.UV(t, 0) + ((flat.UV(t, 1) - flat.UV(t, 0)) + (flat.UV(t, 2) - flat.UV(t, 0))) / 3;
        KIVMathPoint p;
        // NAN fails EXPECT_LT, so a centroid that is not found cannot pass as a small error.
        if (flat.op.GetXYZforUV(uv.x, uv.y, p.x, p.y, p.z) != 1) return NAN;
        worst = Worst(worst, (p.AsVector() - (point(0) + point(1) + point(2)) / 3).Norm());
    }
    return worst;
}

} // namespace

TEST(Queries, FindThePointUnderEveryTriangleAlsoAfterChanges) {
    Flattening flat(Shuffled(SphericalCap(25, 1.5)));
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_LT(CentroidError(flat), 1e-9);
    Summary s;
    ASSERT_EQ(flat.op.ApplyCorrectionRatio(3, s.minimum, s.maximum, s.middle), 1);
    EXPECT_LT(CentroidError(flat), 1e-9);
    ASSERT_EQ(flat.op.Run(std::array{5.0, 5.0, 105.0, 6.0}.data()), 0);
    EXPECT_LT(CentroidError(flat), 1e-9);
    // The rerun into a box leaves no vertex distortion behind, not even that of the correction
    // above.
    EXPECT_EQ(flat.op.GetDistortionforVertex(0, s.middle), 0);

    KIVMathPoint p;
    for (const double u : {4.9, 1e300, double{NAN}}) EXPECT_EQ(flat.op.GetXYZforUV(u, 5.5, p.x, p.y, p.z), 0);
}

TEST(Queries, FallBackOnTheBoundaryWithinTheToleranceAndTheLimits) {
    Flattening flat(Pierced({24}));
    flat.op.AcceptInternalBoundarie(true);
    // With the boundary held at its own x and y, UV and x, y agree, so the expected points below
    // can be read as either.
    flat.Position(flat.mesh.BoundaryVertices(), OwnXY);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    // Gives x and y, or an empty vector for no answer, and checks that t, a and b rebuild the UV:
    // a weighs the edge to the second vertex, b the edge to the third.
    const auto find = [&](double u, double v, double tolerance) {
        KIVMathPoint p;
        int t = 0;
        double a = 0, b = 0;
        if (flat.op.GetXYZforUV(u, v, tolerance, p.x, p.y, p.z, t, a, b) == 0) return std::vector<double>();
        const KIVMathPoint2D uv =
            flat.UV(t, 0) + a * (flat.UV(t, 1) - flat.UV(t, 0)) + b * (flat.UV(t, 2) - flat.UV(t, 0));
        EXPECT_LT(uv.DistanceTo(OwnXY(p)), 1e-9);
        return std::vector{p.x, p.y};
    };
    const auto isAt = [](double x, double y) { return Pointwise(DoubleNear(1e-9), {x, y}); };
    // The hole spans 3 to 4 in both directions. Its nearest edge here is x = 3, at distance 0.1:
    // within 0.2, but beyond the 0.05 tried below.
    EXPECT_THAT(find(3.1, 3.3, 0.2), isAt(3, 3.3));
    EXPECT_THAT(find(3.9, 3.3, 1e300), isAt(4, 3.3));
    EXPECT_THAT(find(3.3, 3.9, 0.2), isAt(3.3, 4));
    for (const double tolerance : {0.05, 0.0, -1.0, double{NAN}}) EXPECT_TRUE(find(3.1, 3.3, tolerance).empty());

    // The corner (0, 0) is 0.14 away, within the tolerance of 1, yet the position is outside the
    // limits. After the inflation the same call succeeds.
    EXPECT_TRUE(find(-0.1, -0.1, 1).empty());
    EXPECT_EQ(flat.op.InflateUVLimits(-1) + flat.op.InflateUVLimits(NAN), 2);
    ASSERT_EQ(flat.op.InflateUVLimits(0.1), 0);
    // A ratio of 0.1 on a width of 7 adds 0.7, half of it on each side.
    EXPECT_THAT(flat.Limits(), Pointwise(DoubleNear(1e-12), {-0.35, -0.35, 7.35, 7.35}));
    EXPECT_THAT(find(-0.1, -0.1, 1), isAt(0, 0));

    KIVRawCollint triangles{99};
    KIVRawColldouble values;
    const KIVMathPoint2D onDiagonal = flat.UV(0) + (flat.UV(9) - flat.UV(0)) / 4;
    ASSERT_EQ(flat.op.GetXYZforUV(onDiagonal.x, onDiagonal.y, -1, triangles, values), 1);
    EXPECT_THAT(triangles.Items(), testing::ElementsAre(0, 1));
    // Two numbers a, b per triangle. The diagonal ends at the third vertex of triangle 0, hence
    // (0, 0.25), and at the second of triangle 1, hence (0.25, 0).
    EXPECT_THAT(values.Items(), Pointwise(DoubleNear(1e-9), {0.0, 0.25, 0.25, 0.0}));
    ASSERT_EQ(flat.op.GetXYZforUV(0.25, -0.1, 0.2, triangles, values), 1);
    EXPECT_THAT(triangles.Items(), testing::ElementsAre(0));
    EXPECT_THAT(values.Items(), Pointwise(DoubleNear(1e-9), {0.25, 0.0}));
}

TEST(Queries, MeasureTheDistortionOfAKnownStretch) {
    Flattening flat(Sheet(1, 1, 2, 1, 0)); // the diagonal joins vertices 0 and 3
    ASSERT_EQ(flat.op.Run(std::array{0.0, 0.0, 4.0, 4.0}.data()), 0);
    const double diagonal = std::sqrt(32.0 / 5), slope = std::atan(0.5);
    // Lengths stretch by 4 / 2 = 2, 4 / 1 = 4 and 2.53 on the diagonal, whose end vertices average
    // all three to 2.84; the other two vertices average 2 and 4 to 3. Right angles keep ratio 1,
    // while the diagonal's ends average 45 / 26.6 and 45 / 63.4 to about 1.20. The area grows from
    // 2 to 16, ratio 8.
    const std::array<std::array<double, 2>, 3> expected{{
        {(2 + 4 + diagonal) / 3, 3},
        {1, (KIVPI / 4 / slope + KIVPI / 4 / (KIVPI / 2 - slope)) / 2},
        {8, 8},
    }};
    Summary s;
    for (int type = 0; type < 3; ++type) {
        if (type == 1) flat.Overlaps(); // makes the angles those of the stretched result
        ASSERT_EQ(Compute(flat, type, s), 1);
        const auto [low, high] = expected[type];
        EXPECT_THAT((std::array{s.minimum, s.middle, s.maximum}), Pointwise(DoubleNear(1e-9), {low, low, high}))
            << type;
        double value = 0;
        // Halfway from the middle of the diagonal to vertex 1: half the weight is on the
        // diagonal's ends, half on vertex 1, so interpolation gives the mean of low and high.
        ASSERT_EQ(flat.op.GetDistortionforUV(2 + (flat.UV(1).x - 2) / 2, 2 + (flat.UV(1).y - 2) / 2, value), 1);
        EXPECT_NEAR(value, (low + high) / 2, 1e-9);
    }

    ASSERT_EQ(flat.op.ApplyCorrectionRatio(0.25, s.minimum, s.maximum, s.middle), 1); // of the areas
    EXPECT_NEAR(s.middle, 2, 1e-9);
    for (const double bad : {0.0, -1.0, double{NAN}})
        EXPECT_EQ(flat.op.ApplyCorrectionRatio(bad, s.minimum, s.maximum, s.middle), 0);
    EXPECT_THAT(flat.Limits(), testing::ElementsAre(0, 0, 2, 2));
    // Asked twice, because a type stored by the refused first call could let the second succeed.
    for (const int type : {3, 3, -1, -1}) EXPECT_EQ(Compute(flat, type, s), 0);
    EXPECT_EQ(flat.op.GetDistortionforVertex(0, s.middle), 0);
}

TEST(Queries, DistributeTheDistortionAroundAQuantile) {
    Flattening flat(SphericalCap(10)); // 121 vertices
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    EXPECT_NEAR(SortedDistortions(flat)[59], 1, 1e-12);
    Summary s;
    // The rank falls as the quantile rises: (1 - quantile) * 120 gives 0, 90 and 120.
    for (const auto& [quantile, rank] : {std::pair{1.0, 0}, {0.25, 90}, {0.0, 120}}) {
        ASSERT_EQ(flat.op.DistributeDistortion(quantile, s.minimum, s.maximum, s.middle), 1);
        ASSERT_EQ(Compute(flat, 2, s) + Compute(flat, 0, s), 2); // measured afresh
        EXPECT_NEAR(SortedDistortions(flat)[rank], 1, 1e-12);
    }
    for (const double bad : {-0.1, 1e300, double{NAN}})
        EXPECT_EQ(flat.op.DistributeDistortion(bad, s.minimum, s.maximum, s.middle), 0);
    ASSERT_EQ(Compute(flat, 1, s), 1);
    EXPECT_EQ(flat.op.DistributeDistortion(0.5, s.minimum, s.maximum, s.middle), 0);
}

TEST(Queries, TheMappingFunctionHoldsBothMeshesAndOutlivesTheOperator) {
    KIVRef<KIVPolyMeshMappingFunction> function;
    const TriangleMesh mesh = SphericalCap(3);
    KIVMathPoint2D uv;
    {
        Flattening flat(mesh);
        flat.op.ResultAsFunction();
        ASSERT_EQ(flat.op.Run(nullptr), 0);
        function = flat.op.GetMappingFunction();
        uv = flat.UV(17, 2);
    }
    ASSERT_TRUE(function);
    int vertices[3];
    KIVMathPoint point, image;
    // The function's meshes count triangles from 1, so 18 is triangle 17 here; both meshes share
    // the vertex numbers.
    ASSERT_EQ(function->GetMeshUV()->GetTriangle(18, vertices), 0);
    function->GetMesh3D()->GetPosition(vertices[2], point);
    function->GetMeshUV()->GetPosition(vertices[2], image);
    EXPECT_EQ(point, mesh.Point(mesh.Vertex(17, 2)));
    EXPECT_EQ(image, KIVMathPoint(uv.x, uv.y, 0));
}

TEST(Queries, HaveNoAnswerBeforeRun) {
    Flattening flat(Sheet(2, 2, 1, 1));
    KIVParamOperator& op = flat.op;
    double x = 0, y = 0, z = 0;
    KIVRawCollint triangles;
    KIVRawColldouble values;
    unsigned char found = false;
    EXPECT_EQ(op.GetUVforVertex(0, x, y), 0);
    // A failed query still writes: -1e9 marks the missing coordinate.
    EXPECT_EQ(x, -1e9);
    EXPECT_THAT(
        (std::array{op.GetXYZforUV(0, 0, x, y, z), op.GetXYZforUV(0, 0, 1, triangles, values),
                    op.ComputeDistortion(0, x, y, z), op.GetDistortionforUV(0, 0, x), op.GetDistortionforVertex(0, x),
                    op.ApplyCorrectionRatio(2, x, y, z), op.DistributeDistortion(0.5, x, y, z)}),
        testing::Each(0));
    EXPECT_EQ(op.InflateUVLimits(1), 1);
    EXPECT_EQ(op.IsTwisted(found), 1);

    ASSERT_EQ(op.Run(nullptr), 0);
    EXPECT_EQ(op.GetUVforVertex(-1, x, y) + op.GetUVforVertex(9, x, y), 0);
    EXPECT_EQ(op.CheckOverlap(static_cast<KIVParamOperator::OverlapType>(4), found, nullptr, nullptr), 1);
}
