/*
 * Tests the choice of a subset from a point cloud, by farthest points or through a grid of
 * buckets. The sampler returns a flag per point, which Sample turns into the chosen points in
 * cloud order. Quality is measured by how far a point can be from the sample and how close two
 * chosen points are. The clouds include flat, tiny, huge and coincident ones.
 */
#include "FarthestPtsSampling.h"
#include "KIVPointSampler.h"
#include "PointClouds.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace support;

namespace {

using Points = std::vector<KIVMathPoint>;

Points Sample(Points points, double ratio, bool farthest, bool grid) {
    std::vector<bool> flags;
    EXPECT_EQ(KIVPointSampler(&points, ratio, farthest, grid).GetSampledFlags(flags), 0);
    Points sample;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (flags.at(i)) sample.push_back(points[i]);
    // The points were taken by value because the sampler wants a pointer to a vector it may
    // change.
    return sample;
}

/// The largest distance from a point to the sample.
double CoveringRadius(const Points& points, const Points& sample) {
    double radius = 0;
    for (const KIVMathPoint& point : points) {
        double nearest = INFINITY;
        // Squares are compared and the root is taken once at the end. An empty sample would give
        // an infinite radius.
        for (const KIVMathPoint& other : sample) nearest = std::min(nearest, point.SquareDistanceTo(other));
        radius = std::max(radius, nearest);
    }
    return std::sqrt(radius);
}

double SmallestSpacing(const Points& sample) {
    double spacing = INFINITY;
    for (std::size_t i = 0; i < sample.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) spacing = std::min(spacing, sample[i].DistanceTo(sample[j]));
    return spacing;
}

/// A lattice of unit steps, row by row, turned and moved off the axes.
Points TurnedLattice(int nx, int ny, int nz, double step = 1) {
    const KIVMath3x3Matrix turn = Random(2).Rotation();
    Points points;
    for (int i = 0; i < nx * ny * nz; ++i)
        points.emplace_back(step *
                            (turn * KIVMathVector(i % nx, i / nx % ny, i / (nx * ny)) + KIVMathVector(50, 60, 70)));
    return points;
}

TEST(PointSampler, FarthestPointsCoverTheCloudWithinTheirSpacing) {
    for (const Points& points : {RandomCube(1001), TurnedLattice(1001, 1, 1), Points(1001, {1, 2, 3})}) {
        const Points sample = Sample(points, 0.1, true, false);
        // A tenth of 1001 is 100.1, rounded up.
        EXPECT_EQ(sample.size(), 101u);
        // A farthest point is chosen at the current covering radius, which can only shrink
        // afterwards, so the spacing stays at least as large. With 1001 equal points both are 0.
        EXPECT_LE(CoveringRadius(points, sample), SmallestSpacing(sample));
    }
}

TEST(PointSampler, TheTreeChoosesAsAFullScanDoes) {
    Points points = RandomCube(900, 1, 0, 8);
    for (KIVMathPoint& p : points) p = {std::floor(p.x), std::floor(p.y), std::floor(p.z)}; // ties and duplicates
    std::vector<int> candidates;
    for (int i = 0; i < 900; ++i)
        if (i % 7) candidates.push_back(i);

    // The 5 is a position in the candidate list, not a point number: multiples of 7 are missing,
    // so it means point 6.
    std::vector<int> expected{candidates[5]};
    std::vector<double> distances(candidates.size(), INFINITY);
    while (expected.size() < 700) {
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const double distance = points[candidates[c]].SquareDistanceTo(points[expected.back()]);
            // The -1 ranks a chosen point below its duplicates at distance 0. This matters because
            // 700 points are wanted and the cube has only 512 integer positions. On ties
            // max_element takes the first candidate.
            distances[c] = candidates[c] == expected.back() ? -1 : std::min(distances[c], distance);
        }
        expected.push_back(candidates[std::max_element(distances.begin(), distances.end()) - distances.begin()]);
    }
    EXPECT_EQ(FarthestPtsSampling(points, candidates, 5, 700), expected);
}

TEST(PointSampler, TheGridGivesAReproducibleSampleOfEveryCloud) {
    Points needle = RandomCube(500);
    for (KIVMathPoint& p : needle) p = {p.x * 1e9, p.y, p.z * 1e-3};
    for (const Points& points : {RandomCube(1), RandomCube(5), RandomCube(5000), RandomCube(30'000),
                                 RandomCube(500, 1, 0, 1e-9), RandomCube(500, 1, -1e200, 1e200), needle,
                                 TurnedLattice(1001, 1, 1), Points(2), Points(500, {0.1, 0.2, 0.3})})
        for (const bool farthest : {false, true}) {
            const Points sample = Sample(points, 0.1, farthest, true);
            EXPECT_GE(sample.size(), 1u);
            EXPECT_LE(sample.size(), std::ceil(0.1 * points.size()));
            // With farthest points this repeats the same grid run. Without them it switches the
            // grid off, which must not change the sample.
            EXPECT_EQ(Sample(points, 0.1, farthest, farthest), sample);
        }
}

TEST(PointSampler, BucketsFollowTheShapeOfTheCloud) {
    struct Case {
        Points points;
        const char* buckets;
        double coveringRadius;
    };
    // The counts follow the cloud's own axes although it is turned: sides of 40, 20 and 10 cut by
    // 2 give 20, 10 and 5 buckets. A flat direction gets a single bucket.
    const Case cases[] = {{TurnedLattice(41, 21, 11), " Nb buckets 20 10 5 1000 BkSize 2\n", 4},
                          {TurnedLattice(81, 21, 1), " Nb buckets 20 5 1 100 BkSize 4\n", 7},
                          {TurnedLattice(81, 21, 1, 1e4), " Nb buckets 20 5 1 100 BkSize 40000\n", 7e4},
                          {TurnedLattice(1001, 1, 1), " Nb buckets 10 1 1 10 BkSize 100\n", 15}};
    for (const Case& c : cases) {
        TraceCapture traces;
        EXPECT_LT(CoveringRadius(c.points, Sample(c.points, 0.11, true, true)), c.coveringRadius);
        EXPECT_TRUE(traces.Contains(c.buckets)) << traces.Text();
    }
}

TEST(PointSampler, MoreBucketsThanSamplesLeaveNoSideBare) {
    const Points points = TurnedLattice(7, 6, 5); // one point to a bucket
    // A fifth of 210 points is 42, exactly the first 7 by 6 layer, so taking buckets in order
    // would leave the far layer bare.
    const Points sample = Sample(points, 0.2, false, true);
    EXPECT_EQ(sample.size(), 42u);
    EXPECT_LT(CoveringRadius(points, sample), 3); // the first 42 points would leave 4
}

TEST(PointSampler, BadInputSetsNoFlag) {
    Points good = RandomCube(9), empty, broken = good;
    broken[4].z = INFINITY;
    const std::pair<Points*, double> cases[] = {{&good, 0},    {&good, 1},     {&good, NAN},
                                                {&empty, 0.5}, {&broken, 0.5}, {nullptr, 0.5}};
    for (const auto& [points, ratio] : cases) {
        // The leftover true must disappear: after a refusal the flags match the cloud in number
        // and are false, or there are none for a null cloud.
        std::vector<bool> flags{true};
        EXPECT_EQ(KIVPointSampler(points, ratio, true, true).GetSampledFlags(flags), 1);
        EXPECT_EQ(flags, std::vector<bool>(points ? points->size() : 0));
    }
}

} // namespace
