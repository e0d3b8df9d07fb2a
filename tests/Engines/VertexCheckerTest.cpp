/*
 * Passes single vertices to a checker that compares the distance to the nearest of its planes with
 * a tolerance. The planes are added before the first check, and the counters and the largest
 * distance build up over the calls on one checker.
 */
#include "KIVCheckVerticesFromReference.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const KIVMathBox kBox({0, 0, 0}, {3, 4, 12});

/// With the planes x = 1 and z = 2.
std::unique_ptr<KIVCheckVerticesFromReference> Checker(const KIVMathBox& box, double tolerance) {
    std::unique_ptr<KIVCheckVerticesFromReference> checker(KIVCheckVerticesFromReference::Create(box, tolerance));
    checker->AddPlane(KIVMathPlane({1, 0, 0}, KIVMathVector(1, 0, 0)));
    checker->AddPlane(KIVMathPlane({0, 0, 2}, KIVMathVector(0, 0, -1)));
    return checker;
}

TEST(VertexChecker, MeasuresToTheNearestPlaneOnEitherSide) {
    struct Case {
        KIVMathPoint vertex;
        bool testBox;
        int result;
    };
    // The last two share z = 12 or y = 0 with a box face and pass uncounted. With the flag off,
    // (3, 1, 7) is measured although x = 3 is a face, and sets the largest distance, |3 - 1| = 2.
    const Case cases[] = {{{1, 1, 7}, true, 0},    {{0.75, 1, 7}, true, 0}, {{9, 1, 2.25}, true, 0},
                          {{0.5, 1, 7}, true, -1}, {{9, 1, 2.5}, true, -1}, {{3, 1, 7}, false, -1},
                          {{9, 1, 12}, true, 0},   {{9, 0, 9}, true, 0}};
    const auto checker = Checker(kBox, 0.25);
    for (const Case& c : cases) EXPECT_EQ(checker->Check(c.vertex, c.testBox), c.result) << &c - cases;
    EXPECT_EQ(checker->GetNbChecks(), 6);
    EXPECT_EQ(checker->GetNbFailures(), 3);
    EXPECT_EQ(checker->GetMaxDistance(), 2);
    EXPECT_EQ(checker->Check({NAN, 1, 1}, 0), -1);
}

TEST(VertexChecker, ANegativeToleranceFollowsTheBox) {
    // The box diagonal is sqrt(9 + 16 + 144) = 13, which puts the limit at 13e-12, between these
    // two offsets.
    EXPECT_EQ(Checker(kBox, -1)->Check({1 + 12e-12, 1, 7}, 0), 0);
    EXPECT_EQ(Checker(kBox, -1)->Check({1 + 14e-12, 1, 7}, 0), -1);
    EXPECT_EQ(Checker({}, -1)->Check({1, 1, 7}, 1), -1);

    const std::unique_ptr<KIVCheckVerticesFromReference> noPlane(KIVCheckVerticesFromReference::Create({}, -5));
    EXPECT_EQ(noPlane->Check({1, 2, 3}, 0), 0);
    EXPECT_EQ(noPlane->GetMaxDistance(), 0);
}

} // namespace
