/*
 * Checks a spatial hash grid against a plain scan over the same points, for radius queries,
 * nearest point and thinning. Points are added first and then queried through an iterator that
 * yields indices into the input table. Extreme cells and radii, a duplicate point and a key
 * collision cover the edges.
 */
#include "KIVMarshPixellisation.h"
#include "PointClouds.h"

#include <gmock/gmock.h>

namespace {

// Inclusive bound, so radius 0 still finds coincident points. For 1e200 the square overflows to
// infinity and every finite point matches.
std::vector<int> Within(const std::vector<KIVMathPoint>& points, const KIVMathPoint& centre, double radius) {
    std::vector<int> found;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (centre.SquareDistanceTo(points[i]) <= radius * radius) found.push_back(static_cast<int>(i));
    return found;
}

TEST(Pixellisation, FindsWhatAScanFindsForAnyCellAndRadius) {
    std::vector<KIVMathPoint> points = support::RandomCube(1500, 1, -1, 1);
    // Index 1500 coincides with index 7, so the nearest query at i = 7 must return the lower
    // index.
    points.push_back(points[7]);
    points.push_back(points[3] + KIVMathVector(0.125 * (1 << 21), 0, 0)); // shares a key when the cell is 0.125
    // With 1e-300, a coordinate near 1 divides to about 1e300, beyond any integer cell index.
    for (const double cell : {1e-300, 1e-4, 0.125, 50.0}) {
        KIVMarshPixellisation grid(cell, 1e-6);
        int first = -1;
        ASSERT_EQ(grid.AddTableOfPointsInPartition(static_cast<int>(points.size()), points.data(), first), 0);
        EXPECT_EQ(first, 0);
        KIVMarshPixellisation::Iterator iterator;
        for (const double radius : {0.0, 0.05, 0.3, 1e200})
            for (int i = 0; i < 12; ++i) {
                // Odd i centres on a point, so its nearest is itself; even i shifts off it, which
                // can leave small radii empty.
                const KIVMathPoint centre = points[i] + KIVMathVector(i % 2 ? 0 : 0.07, 0, 0);
                const std::vector<int> expected = Within(points, centre, radius);
                ASSERT_EQ(grid.GetIterator(centre, radius, iterator), 0);
                std::vector<int> found;
                for (int index = iterator.Next(); index >= 0; index = iterator.Next()) found.push_back(index);
                // The grid's visiting order is not part of the check.
                std::sort(found.begin(), found.end());
                EXPECT_EQ(found, expected) << cell << ' ' << radius;
                EXPECT_EQ(grid.ExistePointInPartition(centre, radius), !expected.empty());
                if (i % 2) {
                    EXPECT_EQ(grid.FindNearest(centre, radius), i);
                }
            }
    }
}

TEST(Pixellisation, FilterKeepsASpacedCoverAndBoundsAllPoints) {
    const std::vector<KIVMathPoint> points = support::RandomCube(2000);
    constexpr double kRadius = 0.15;
    KIVMarshPixellisation grid(kRadius, 1e-6);
    std::vector<unsigned char> flags;
    ASSERT_EQ(grid.FiltrageAlea(2000, points.data(), kRadius, flags), 0);

    std::vector<KIVMathPoint> kept;
    for (int i = 0; i < 2000; ++i)
        if (flags.at(i)) kept.push_back(points[i]);
    // Kept points find only themselves within the radius, while every input point has a kept one
    // in reach.
    for (const KIVMathPoint& point : kept) EXPECT_EQ(Within(kept, point, kRadius).size(), 1U);
    for (const KIVMathPoint& point : points) EXPECT_FALSE(Within(kept, point, kRadius).empty());
    EXPECT_EQ(grid.GetBoundingBox().GetExtent(), KIVMathBox(points).GetExtent());
}

TEST(Pixellisation, RefusesACellThatIsNotPositive) {
    const KIVMathPoint point;
    // NaN fails every ordered comparison, so a test for cell <= 0 alone would let it through.
    for (const double cell : {0.0, -1.0, std::nan("")}) {
        KIVMarshPixellisation grid(cell, 0);
        int first = 0;
        EXPECT_GT(grid.AddTableOfPointsInPartition(1, &point, first), 0);
        EXPECT_FALSE(grid.ExistePointInPartition(point, 1));
    }
}

} // namespace
