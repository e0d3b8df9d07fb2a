/*
 * Estimates a mean plane from points, from normals or from tangents and compares it with a
 * configuration whose plane is known. The data are mostly built about the origin and then moved by
 * one fixed rotation and translation, so that no axis of the answer coincides with a coordinate
 * axis. One estimator can run several computations, each replacing the state that IsDone and
 * IsFailed report; the plane, the centre and the bounds are read afterwards. Verbose traces,
 * switched on by an environment variable, show which branch was taken.
 */
#include "Cylinders.h"
#include "Inertia.h"
#include "KIVBuildAveragePlane.h"
#include "KIVError.h"
#include "ScopedEnvironment.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

using namespace support;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

constexpr KIVMathVector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
const KIVMathTransformation kFrame(Random(5).Rotation(), {3, -7, 11});

std::unique_ptr<KIVBuildAveragePlane> Estimator(int mode) {
    return std::unique_ptr<KIVBuildAveragePlane>(CreateBuildAveragePlane(KIVGetDefaultTolerance(), mode));
}

template <class Set>
Set Placed(Set set) {
    for (auto& item : set) item = kFrame * item;
    return set;
}

KIVMathSetOfPoints Rectangle() {
    return Placed(KIVMathSetOfPoints{{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}});
}

// The bounds come as minimum u, minimum v, maximum u, maximum v about the centre. The check
// therefore also requires the first axis to follow the longer side, since swapped axes would give
// 1 and 2 in place of 2 and 1.
void ExpectHalfSides(const KIVBuildAveragePlane& estimator, double u, double v) {
    std::vector<double> bounds(4);
    estimator.GetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
    EXPECT_THAT(bounds, Pointwise(DoubleNear(1e-9), {-u, -v, u, v}));
}

// The angle keeps the orientation: a plane that is right but has its normal reversed is 180
// degrees off.
double DegreesOff(const KIVBuildAveragePlane& estimator, const KIVMathVector& normal) {
    return estimator.GetPlane().GetNormal().GetAngleTo(normal) * KIVRadianToDegree;
}

TEST(AveragePlane, FindsTheFrameOfARectangle) {
    for (const int mode : {0, 4})
        for (const short method : {0, 1})
            for (const int n : {3, 4, 99})
                for (const double winding : {1, -1}) {
                    SCOPED_TRACE(testing::Message() << mode << ' ' << method << ' ' << n << ' ' << winding);
                    KIVMathSetOfPoints points = Rectangle();
                    // Exchanging two opposite corners runs through the same rectangle the other
                    // way round, which turns the normal that method 0 derives from the order of
                    // the points.
                    if (winding < 0) std::swap(points[1], points[3]);
                    const auto estimator = Estimator(mode);
                    estimator->Compute(&points, n, method);

                    ASSERT_TRUE(estimator->IsDone());
                    const KIVMathVector normal = estimator->GetPlane().GetNormal(), exact = winding * (kFrame * kZ);
                    // Method 1 fixes the normal only up to its sign, so the cross product is used
                    // there; it vanishes for both orientations.
                    EXPECT_LT((method == 0 ? normal - exact : normal.Cross(exact)).Norm(), 1e-10);
                    EXPECT_LT(estimator->GetCenter().DistanceTo(kFrame * KIVMathPoint()), 1e-10);
                    ExpectHalfSides(*estimator, 2, 1);
                }
}

TEST(AveragePlane, FitsTheLeadingPointsAndMeasuresAll) {
    KIVMathSetOfPoints points = Rectangle();
    points.push_back(kFrame * KIVMathPoint(0, 0, 0.5));
    points.push_back(kFrame * KIVMathPoint(0, 0, -3));
    const auto estimator = Estimator(0);
    estimator->Compute(&points, 4, 1);
    double above = 0, below = 0;
    estimator->GetMaxDistances(&points, above, below);
    // Which side counts as above depends on the sign of the normal, which method 1 leaves open.
    if (DegreesOff(*estimator, kFrame * kZ) > 90) std::swap(above, below);
    EXPECT_NEAR(above, 0.5, 1e-10);
    EXPECT_NEAR(below, 3, 1e-10);

    // The sums of squares about the mean are 16 along the long side, about 8.2 along the heights
    // and 4 along the short side, so the normal moves to the short side.
    estimator->Compute(&points, 2, 1); // all six, which spread least along the short side
    EXPECT_LT(estimator->GetPlane().GetNormal().Cross(kFrame * kY).Norm(), 1e-10);
}

TEST(AveragePlane, PreferredDirectionTurnsTheAxesOfACircleButNotItsPlane) {
    for (const short method : {0, 1})
        for (const double radius : {1.0, 1000.0})
            for (const KIVMathVector& preferred : {kX, KIVMathVector(3, 0, 4)}) {
                KIVMathSetOfPoints circle;
                // Every direction in the plane of a circle has the same inertia, so the points
                // alone do not settle the first axis. The second preference has length 5, and its
                // unit vector is expected.
                for (const KIVMathVector& v : Cone(12, 90)) circle.emplace_back(radius * v.x, 0, radius * v.y);
                const auto estimator = Estimator(0);
                estimator->SetPreferredDirection(preferred);
                estimator->Compute(&circle, 12, method);
                EXPECT_NEAR(std::abs(estimator->GetPlane().GetNormal().y), 1, 1e-12);
                EXPECT_LT((estimator->GetPlane().GetFirstDirection() - preferred.Normalized()).Norm(), 1e-12);
            }
}

TEST(AveragePlane, FromNormalsFindsTheAxisOfACone) {
    for (const int mode : {0, 1})
        for (const double angle : {5, 20, 70}) {
            KIVMathSetOfVectors normals = Placed(Cone(8, angle));
            // The repeated normal puts extra weight on one side. At 20 degrees, a plain sum in
            // which the other eight cancel sideways would lean by atan(sin 20 / (9 cos 20)), about
            // 2.3 degrees, far more than the 1e-6 allowed.
            normals.push_back(normals[0]);
            normals.insert(normals.begin(), KIVMathVector()); // as of a degenerate triangle
            KIVMathSetOfPoints points = Rectangle();
            const auto estimator = Estimator(mode);
            estimator->FromNormals(&normals, &points, 1e-6, nullptr);
            EXPECT_TRUE(estimator->IsDone());
            EXPECT_LT(DegreesOff(*estimator, kFrame * kZ), 1e-6);
            EXPECT_NEAR(estimator->GetMaxAngle(), angle, 1e-4);
            // The normals decide the plane, but the bounds are still measured on the points.
            ExpectHalfSides(*estimator, 2, 1);
        }
}

// The crowd pulls the plain mean aside; the narrowest cone stays the one about z.
TEST(AveragePlane, FromNormalsResistsACrowdOnOneSide) {
    struct Case {
        int mode;
        double angle, bound;
        const char* trace;
    };
    // The branch can only be recognised by its trace, so verbosity is on before the estimators are
    // created.
    const ScopedEnvironment verbose("LNQ_Algos_Verbose", "1");
    for (const Case& c :
         {Case{0, 20, 20.001, "On prend la moy"}, {1, 20, 20.001, "On prend la moy"}, {1, 5, 6, " > maxa="}}) {
        KIVMathSetOfVectors normals = Cone(8, c.angle);
        const KIVMathSetOfVectors inner = Cone(40, 0.9 * c.angle);
        // Eight of forty directions on a slightly narrower cone form the crowd. They lie inside
        // the outer cone when it stands about z, so its half angle remains the best attainable
        // maximum, which the bounds exceed by only 0.001 or 1 degree.
        normals.insert(normals.end(), inner.begin(), inner.begin() + 8);
        KIVMathSetOfPoints points = Rectangle();
        TraceCapture traces;
        const auto estimator = Estimator(c.mode);
        estimator->FromNormals(&normals, &points, 1e-6, nullptr);
        EXPECT_LT(estimator->GetMaxAngle(), c.bound);
        EXPECT_TRUE(traces.Contains(c.trace));
        // This is the text that the cost function prints when a point is not stationary, so the
        // search must have ended where the gradient vanishes.
        EXPECT_FALSE(traces.Contains("grd non null")) << traces.Text();
    }
}

TEST(AveragePlane, NormalsAllAroundFallBackOnThePoints) {
    // The four directions point to the corners of a tetrahedron and add up to zero, so their mean
    // has no direction.
    KIVMathSetOfVectors normals{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (KIVMathVector& normal : normals) normal.Normalize();
    KIVMathSetOfPoints points = Rectangle();
    const ScopedEnvironment verbose("LNQ_Algos_Verbose", "1");
    TraceCapture traces;
    const auto estimator = Estimator(1);
    estimator->FromNormals(&normals, &points, 1e-6, nullptr);
    EXPECT_TRUE(estimator->IsDone());
    EXPECT_TRUE(traces.Contains(" Echec Par les Normales traditionnels "));
    // The plane now comes from the points, but the maximum angle must still be the one to the
    // given normals.
    double largest = 0;
    for (const KIVMathVector& normal : normals) largest = Worst(largest, DegreesOff(*estimator, normal));
    EXPECT_NEAR(estimator->GetMaxAngle(), largest, 1e-9);
}

TEST(AveragePlane, FromTangentsNeedsThreeDistinctDirections) {
    struct Case {
        int mode;
        KIVMathSetOfVectors tangents;
        bool moves;
    };
    KIVMathSetOfVectors fan = Cone(12, 90);
    // Half of the full turn is enough: the other six would be opposite vectors and repeat the same
    // lines.
    fan.resize(6);
    // As a line this is atan(0.05), about 2.9 degrees, from the x axis. Mode 1 accepts it as a
    // third direction and mode 2 does not.
    const KIVMathVector nearX(-1, 0.05, 0);
    // The start is 20 degrees off the true normal, so ending within 10 degrees shows that the
    // plane moved; otherwise the start must come back unchanged.
    const KIVMathVector initial = kFrame * Cone(1, 20)[0];
    for (Case c :
         {Case{1, fan, true}, {1, {kX, kY, -kX, {}}, false}, {1, {kX, kY, nearX}, true}, {2, {kX, kY, nearX}, false}}) {
        c.tangents = Placed(c.tangents);
        KIVMathSetOfPoints points = Rectangle();
        const auto estimator = Estimator(c.mode);
        estimator->FromTangents(&c.tangents, &points, initial, 5, nullptr);
        EXPECT_TRUE(estimator->IsDone());
        if (c.moves)
            EXPECT_LT(DegreesOff(*estimator, kFrame * kZ), 10);
        else
            EXPECT_LT(DegreesOff(*estimator, initial), 1e-10);
    }
}

TEST(AveragePlane, DegenerateSetsStillGiveAPlane) {
    const KIVMathPoint p(1, 2, 3);
    // A single point, a repeated point and points on one line enclose no area, so the order of the
    // points gives no normal and method 0 ends on the x axis.
    for (KIVMathSetOfPoints points : {KIVMathSetOfPoints{p}, {p, p, p}, {p, {2, 4, 6}, {3, 6, 9}}}) {
        const auto estimator = Estimator(0);
        estimator->Compute(&points, 3, 0);
        EXPECT_TRUE(estimator->IsDone());
        EXPECT_LT(DegreesOff(*estimator, kX), 1e-10);

        estimator->Compute(&points, 3, 1);
        EXPECT_TRUE(estimator->IsDone());
        for (const KIVMathPoint& point : points) EXPECT_LT(estimator->GetPlane().DistanceTo(point), 1e-12);

        KIVMathPlane plane;
        bool isLine = false;
        EXPECT_TRUE(PlaneOfInertia(points, plane, isLine, 1e-12, 0, nullptr, 0) && isLine);
    }
}

TEST(AveragePlane, MissingOrNonFiniteInputFails) {
    KIVMathSetOfPoints good = Rectangle(), empty, broken = Rectangle();
    broken[2].y = NAN;
    KIVMathSetOfVectors vectors = Cone(5, 30), none, infinite{{INFINITY, 0, 0}};
    // With mode 4 bad input is reported through IsFailed, whereas mode 0 throws.
    const auto estimator = Estimator(4);
    const auto expectFailure = [&](KIVMathSetOfVectors* directions, KIVMathSetOfPoints* points) {
        estimator->FromNormals(directions, points, 1e-6, nullptr);
        EXPECT_TRUE(estimator->IsFailed());
        estimator->FromTangents(directions, points, kZ, 1, nullptr);
        EXPECT_TRUE(estimator->IsFailed());
    };
    for (KIVMathSetOfPoints* points : std::vector<KIVMathSetOfPoints*>{nullptr, &empty, &broken}) {
        expectFailure(&vectors, points);
        for (const short method : {0, 1}) {
            estimator->Compute(points, 4, method);
            EXPECT_TRUE(estimator->IsFailed());
        }
    }
    for (KIVMathSetOfVectors* bad : std::vector<KIVMathSetOfVectors*>{nullptr, &none, &infinite})
        expectFailure(bad, &good);
    KIVMathSetOfVectors zeros(2);
    estimator->FromNormals(&zeros, &good, 1e-6, nullptr);
    EXPECT_TRUE(estimator->IsFailed());
    // A failure does not stick: the same estimator succeeds on the next good input.
    estimator->Compute(&good, 4, 1);
    EXPECT_TRUE(estimator->IsDone());

    EXPECT_THROW(Estimator(0)->Compute(&broken, 4, 1), KIVMathInputError);
    EXPECT_THROW(CreateBuildAveragePlane(KIVTolerance(-1), 0), KIVMathInputError);
}

TEST(AveragePlane, TracesOnlyWhenVerbose) {
    KIVMathSetOfPoints points = Rectangle();
    TraceCapture traces;
    Estimator(0)->Compute(&points, 4, 1);
    EXPECT_EQ(traces.Text(), "");
    const ScopedEnvironment verbose("LNQ_Algos_Verbose", "1");
    Estimator(0)->Compute(&points, 4, 1);
    // The expected text holds the second run alone, since the first one wrote nothing.
    EXPECT_EQ(traces.Text(), " unscaled tol: 1e-12\n Unscaled tol : 0.0001\n");
}

TEST(AveragePlane, CompensatedSumsKeepSmallTerms) {
    KIVMathSetOfPoints points(1024, {1, 0, 0});
    // The sum is 2^53 + 2 + 1022, and divided by 1024 this is 2^43 + 1. Doubles are 2 apart beyond
    // 2^53, so adding the ones in turn would stall at 2^53 + 4 and lose nearly all of them.
    points[0].x = 0x1p53 + 2;
    points[1].x = 0;
    EXPECT_EQ(kiv::Centroid(points, 3).x, 0x1p43 + 1);
}

} // namespace
