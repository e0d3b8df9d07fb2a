/*
 * Checks where the flat result ends up in the plane: its box, its position and its turn. The first
 * tests make requests on the operator, run it and compare both the vertices and the reported
 * limits with a box computed by hand; requests stay in force from one Run to the next. The last
 * two call the rotation routine directly on four points and measure the box around them.
 */
#include "InertialAxis.h"
#include "KIVParamUVBox.h"
#include "ParamFixtures.h"
#include "ScopedEnvironment.h"

#include <gmock/gmock.h>

using namespace support;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

KIVParamUVBox BoxOfVertices(Flattening& flat) {
    KIVParamUVBox box = KIVParamUVBox::Empty();
    for (int vertex = 0; vertex < flat.mesh.NbVertices(); ++vertex) box.Add(flat.UV(vertex));
    return box;
}

void ExpectBox(Flattening& flat, const std::array<double, 4>& expected, double tolerance) {
    // The box is checked twice, around the actual vertices and as the operator reports it, so
    // neither can drift from the other. The order is lowest u, lowest v, highest u, highest v.
    const KIVParamUVBox box = BoxOfVertices(flat);
    EXPECT_THAT((std::array{box[0], box[1], box[2], box[3]}), Pointwise(DoubleNear(tolerance), expected));
    EXPECT_THAT(flat.Limits(), Pointwise(DoubleNear(tolerance), expected));
}

} // namespace

TEST(Placement, PutsTheHeightAlongVInTheRequestedBox) {
    // The wall is 1 wide, since 0.6 and 0.8 make a unit vector, and 14 high. A longest side of 7
    // halves it to 7 by 0.5.
    const auto wall = [](double s, double t) { return KIVMathPoint(0.6 * s, 0.8 * s, 14 * t); };
    Flattening flat(GridMesh(4, 30, wall));
    ASSERT_EQ(flat.op.SetUVBoxMaxLength(7), 0);
    ASSERT_EQ(flat.op.SetUVBoxLowerCorner(std::array{1.0, 5.0}.data()), 0);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    ExpectBox(flat, {1, 5, 8, 5.5}, 1e-9);

    ASSERT_EQ(flat.op.SetUVToInertiaPlane(), 0);
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    ExpectBox(flat, {1, 5, 1.5, 12}, 1e-9);
    KIVMathPoint p;
    ASSERT_EQ(flat.op.GetXYZforUV(1.25, 6, p.x, p.y, p.z), 1);
    // v = 6 is 1 above the lower side, which is 2 in space, so z is 2 or 12 depending on which end
    // is up. Both are 5 away from the middle.
    EXPECT_NEAR(std::abs(p.z - 7), 5, 1e-8);

    // The request for the inertia plane still stands, but with this switch the height goes back
    // along u.
    const ScopedEnvironment noExchange("KIVParamDisableUVExchange", "1");
    ASSERT_EQ(flat.op.Run(nullptr), 0);
    ExpectBox(flat, {1, 5, 8, 5.5}, 1e-9);
}

TEST(Placement, LimitsOverrideTheRequests) {
    Flattening flat(SphericalCap(8));
    flat.op.SetUVBoxMaxLength(7);
    // This box is 4 by 0.5, so the result is stretched to fit and the longest side of 7 is
    // ignored.
    std::array<double, 4> limits{-1, 2, 3, 2.5};
    ASSERT_EQ(flat.op.Run(limits.data()), 0);
    ExpectBox(flat, limits, 1e-12);
    limits[1] = NAN;
    EXPECT_EQ(flat.op.Run(limits.data()), 1);
}

TEST(Placement, KeepsOnlyValidRequestsAndOnePosition) {
    KIVParamOperator op(nullptr), centred(nullptr);
    double length = 0;
    std::array<double, 2> corner{};
    for (const double bad : {0.0, -1.0, double{NAN}, double{INFINITY}}) EXPECT_EQ(op.SetUVBoxMaxLength(bad), 1);
    EXPECT_EQ(op.SetUVBoxLowerCorner(nullptr), 1);
    EXPECT_EQ(op.SetBoxCenterAs(NAN, 0), 1);
    EXPECT_FALSE(op.IsDefinedUVBoxMaxLength() || op.IsDefinedUVBoxLowerCorner());
    EXPECT_EQ(op.GetUVBoxMaxLength(length), 1);
    EXPECT_EQ(length, -1);

    op.SetUVBoxMaxLength(3);
    op.SetUVBoxLowerCorner(std::array{1.0, 2.0}.data());
    // A lower corner is already set, so a centre is refused and the earlier requests must survive
    // unchanged.
    EXPECT_EQ(op.SetBoxCenterAs(0, 0), 1);
    EXPECT_EQ(op.GetUVBoxMaxLength(length) + op.GetUVBoxLowerCorner(corner.data()), 0);
    EXPECT_EQ(length, 3);
    EXPECT_THAT(corner, testing::ElementsAre(1, 2));

    centred.SetBoxCenterAs(0, 0);
    EXPECT_FALSE(centred.IsDefinedUVBoxLowerCorner());
    EXPECT_EQ(centred.GetUVBoxLowerCorner(corner.data()), 1);
}

TEST(Placement, TurnsARectangleOrASquareBackOntoTheAxes) {
    struct Case {
        double width, degrees;
        bool optimiseArea;
        double tolerance;
    };
    // A square has no axis of inertia: only the search for a small box turns it.
    for (const Case c : {Case{2, 25, false, 1e-12},
                         {2, -70, true, 1e-12},
                         {2, 90, false, 1e-12},
                         {1, 30, false, 1e-4},
                         {1, -11, true, 1e-3}}) {
        SCOPED_TRACE(c.degrees);
        const KIVMathVector2D u(std::cos(c.degrees * KIVDegreeToRadian), std::sin(c.degrees * KIVDegreeToRadian)),
            v(-u.y, u.x);
        const KIVMathPoint2D origin(1, 2);
        std::array uv{origin, origin + c.width * u, origin + c.width * u + v, origin + v};
        // The points are turned in place. The long side must end up along x even at 90 degrees,
        // where the rectangle already lies on the axes but stands upright.
        Rotate2DPointsToInertialAxisBis(uv, std::array{0, 1, 2, 0, 2, 3}, c.optimiseArea);
        EXPECT_NEAR(KIVParamUVBox::Around(uv).Extent().x, c.width, c.tolerance);
        EXPECT_NEAR(KIVParamUVBox::Around(uv).Extent().y, 1, c.tolerance);
    }
}

TEST(Placement, ASwitchStopsAtTheAxesOfInertiaWhenThereAreAny) {
    // Takes the points by value because the rotation overwrites them.
    const auto boxArea = [](std::vector<KIVMathPoint2D> uv) {
        Rotate2DPointsToInertialAxisBis(uv, std::array{0, 1, 2, 0, 2, 3}, true);
        return KIVParamUVBox::Around(uv).Area();
    };
    const std::vector<KIVMathPoint2D> slanted{{0, 0}, {4, 0}, {5, 1}, {1, 1}}, square{{0, 0}, {4, 3}, {1, 7}, {-3, 4}};
    EXPECT_NEAR(boxArea(slanted), 5, 0.02);
    const ScopedEnvironment noSearch("KIVParamDisableNewAreaOpt", "1");
    // The slanted shape fills a 5 by 1 box as given, but its axis of inertia is tilted by about
    // 3.6 degrees, where the box is about 5.05 by 1.18, or 5.98. The square has no such axis, so
    // the search still has to bring its box from 49 down to 25.
    EXPECT_GT(boxArea(slanted), 5.5);
    EXPECT_NEAR(boxArea(square), 25, 0.05);
}
