/*
 * Fits a cylinder to a cloud from a deliberately wrong first guess and compares it with the
 * cylinder that produced the points. The exponent and the number of points are set between
 * creation and Run, which performs the search; the axis, radius and extent are read after it. A
 * search that stops early is reported only as a trace, so an empty trace is part of the success of
 * a fit.
 */
#include "Cylinders.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

TEST(BestCylinder, RecoversAnExactCylinderAtAnySize) {
    struct Case {
        double radius, scale;
    };
    // The last two cases are the first one in other units: radius and scale change by the same
    // factor, so the search must not depend on absolute lengths.
    for (const Case& c : {Case{2, 1}, {0.001, 1}, {500, 1}, {2e-9, 1e-9}, {2e9, 1e9}})
        for (const int exponent : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.radius << ' ' << exponent);
            Cylinder cylinder(c.radius, 200);
            const auto fit = cylinder.RoughGuess(c.scale);
            fit->SetExponent(exponent);
            TraceCapture traces;
            fit->Run();
            EXPECT_LT(cylinder.Error(*fit), 1e-9);
            EXPECT_EQ(traces.Text(), "");
        }
}

// Far from the origin the minimiser cannot see the steps that the radius needs beside the axis point, and stops at
// once. It must not call that convergence; nearer, the search goes on as before.
TEST(BestCylinder, SaysWhenATranslationStopsTheSearch) {
    for (const int exponent : {1, 2})
        for (const double shift : {1e3, 1e15}) {
            SCOPED_TRACE(testing::Message() << exponent << ' ' << shift);
            Cylinder cylinder(2, 200);
            // The true frame moves with the points, and the guess is derived afterwards, so it
            // starts equally close at both distances.
            cylinder.frame.SetVector(cylinder.frame.GetVector() + KIVMathVector(shift, shift, shift));
            for (KIVMathPoint& point : cylinder.points) point += KIVMathVector(shift, shift, shift);
            const auto fit = cylinder.RoughGuess();
            fit->SetExponent(exponent);
            TraceCapture traces;
            fit->Run();
            if (shift < 1e4) {
                EXPECT_LT(cylinder.Error(*fit), 1e-9);
                EXPECT_EQ(traces.Text(), "");
            } else {
                EXPECT_TRUE(traces.Contains("non convergence de la methode")) << traces.Text();
            }
        }
}

TEST(BestCylinder, AveragesNoiseOutAndIgnoresPointsBeyondItsCount) {
    for (const int exponent : {1, 2}) {
        Cylinder cylinder(50, 2000);
        Random random(7);
        for (KIVMathPoint& point : cylinder.points) point += random.Vector(-0.5, 0.5);
        const auto fit = cylinder.RoughGuess();
        // The estimator already exists and has its count of 2000, so this distant point must have
        // no influence; if it took part, it would pull the surface far away.
        cylinder.points.emplace_back(1e4, 0, 0);
        fit->SetExponent(exponent);
        TraceCapture traces;
        fit->Run();
        EXPECT_LT(cylinder.Error(*fit), 2e-3);
        EXPECT_EQ(traces.Text(), "");
    }
}

TEST(BestCylinder, MeasuresTheExtentOfAnArc) {
    Cylinder cylinder(2, 200, 0.5, 4);
    const auto fit = cylinder.RoughGuess();
    // The count may exceed the 200 points of the cloud.
    fit->SetNbPoints(1000);
    fit->Run();
    double minAngle = 0, maxAngle = 0, minParam = 0, maxParam = 0;
    fit->GetExtent(minAngle, maxAngle, minParam, maxParam);
    EXPECT_NEAR(minAngle, 0.5, 1e-5);
    EXPECT_NEAR(maxAngle, 4, 1e-5);
    EXPECT_NEAR(minParam, -4, 1e-5);
    EXPECT_NEAR(maxParam, 6, 1e-5);
}

TEST(BestCylinder, ARecentConfigurationNarrowsTheSearch) {
    KIVMathSetOfPoints points;
    // The points lie on a circle of radius sin 45, about 0.7, around x = 2e10.
    for (const KIVMathVector& v : Cone(8, 45)) points.emplace_back(2e10 + v.x, v.y, 0);
    // The unary plus turns the enumerator into an int, so both list elements have the same type.
    for (const int level : {KIVZMDVersionLevel_PowerDef_CanonicalV2 - 1, +KIVZMDVersionLevel_PowerDef_CanonicalV2}) {
        auto* configuration = new KIVSoftwareConfiguration(level);
        const std::unique_ptr<KIVHYVBestCylinder> fit(
            CreateBuildBestCylinder(&points, {2e10, 0, 0}, {0, 0, 1}, 1, {1, 0, 0}, KIVTolerance(), configuration));
        configuration->Release(); // the estimator holds its own reference
        fit->SetNbPoints(8);
        fit->Run();
        // The start at 2e10 is kept below the given level, but from that level on the origin is
        // confined to at most 1e10.
        EXPECT_EQ(fit->GetOrigin().x <= 1e10, level == KIVZMDVersionLevel_PowerDef_CanonicalV2);
    }
}

TEST(BestCylinder, DegenerateCloudsEndOnTheSurface) {
    const KIVMathPoint p(1, 2, 3);
    // A point, a repeated point and a line can all lie exactly on a cylinder, the line when it is
    // parallel to the axis.
    for (const KIVMathSetOfPoints& points : {KIVMathSetOfPoints{p}, {p, p, p}, {p, {2, 4, 6}, {3, 6, 9}}})
        for (const int exponent : {1, 2}) {
            Cylinder cylinder(2);
            cylinder.points = points;
            const auto fit = cylinder.RoughGuess();
            fit->SetExponent(exponent);
            fit->Run();
            for (const KIVMathPoint& point : points)
                EXPECT_NEAR(fit->GetAxis().DistanceTo(point), std::abs(fit->GetRadius()), 1e-3);
        }
}

TEST(BestCylinder, KeepsTheGuessWithoutUsablePoints) {
    Cylinder empty(2), broken(2, 10);
    broken.points[3].x = NAN;
    for (Cylinder* cylinder : {&empty, &broken}) {
        TraceCapture traces;
        const auto fit = cylinder->RoughGuess();
        fit->Run();
        // The guess for radius 2 is 2.2 and must return exactly. Only the cloud with the NaN
        // starts a search that fails aloud; the empty one stays silent.
        EXPECT_EQ(fit->GetRadius(), 2.2);
        EXPECT_EQ(traces.Contains("non convergence de la methode BFGS"), cylinder == &broken);
    }
    EXPECT_EQ(CreateBuildBestCylinder(nullptr, {}, {0, 0, 1}, 1, {1, 0, 0}, KIVTolerance(), nullptr), nullptr);
}

} // namespace
