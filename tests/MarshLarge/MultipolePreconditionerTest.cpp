/*
 * Tests a finder that orders centres and lists the neighbours of each, and a manager that fits
 * polynomial terms and removes them from data. The finder is compared with a brute-force search
 * over its own order, because a centre's subset depends on which centres come later. The manager
 * gets terms with a repeated column, and data whose fitted and leftover parts are known
 * beforehand.
 */
#include "KIVFMMFindClosestPoints.h"
#include "KIVFMMPolynomialManager.h"
#include "MultipoleProblems.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using testing::DoubleNear;
using testing::Pointwise;

std::vector<int> OrderOf(const KIVFMMFindClosestPoints& finder) {
    return {finder.GetOrder().begin(), finder.GetOrder().end()};
}

TEST(ClosestPoints, GivesEachCentreTheNearestOfThoseAfterIt) {
    constexpr std::size_t kSize = 12;
    for (const Points& centres : {Clusters(700), RandomCube(1)}) {
        KIVFMMFindClosestPoints finder(centres, 5, false);
        finder.SetSubSetSize(kSize);
        ASSERT_EQ(finder.FindAllClosest(), 0);
        const std::vector<int> order = OrderOf(finder);
        for (auto own = order.begin(); own != order.end(); ++own) {
            // The range starts at the centre itself, which so counts among its own nearest at
            // distance 0. Near the end fewer than 12 remain, and the last subset holds one centre.
            std::vector<int> nearest(own, order.end());
            const auto distance = [&](int centre) { return centres[centre].SquareDistanceTo(centres[*own]); };
            std::sort(nearest.begin(), nearest.end(), [&](int a, int b) { return distance(a) < distance(b); });
            nearest.resize(std::min(nearest.size(), kSize));
            std::sort(nearest.begin(), nearest.end());

            KIVRawCollint subset;
            ASSERT_EQ(finder.GetSubSet(*own, subset), 0);
            ASSERT_EQ(subset, KIVRawCollint(nearest)) << "position " << own - order.begin();
        }
    }
}

TEST(ClosestPoints, OrdersByTheSeedAlone) {
    const Points centres = RandomCube(100);
    const auto orderFor = [&](int seed) { return OrderOf(KIVFMMFindClosestPoints(centres, seed, false)); };
    EXPECT_EQ(orderFor(3), orderFor(3));
    EXPECT_NE(orderFor(3), orderFor(4));
    EXPECT_THAT(orderFor(3), testing::UnorderedElementsAreArray(Random().Permutation(100)));
}

TEST(ClosestPoints, ReordersAFarthestPointSampleToTheEnd) {
    const Points line = {{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {6, 0, 0}, {16, 0, 0}};
    // Read backwards, each point is the farthest from those already taken: 16, then 0, then 6 (6
    // away from 0), then 2.5 (2.5 away), then 1.
    EXPECT_THAT(OrderOf(KIVFMMFindClosestPoints(line, 0, true)), testing::ElementsAre(1, 2, 3, 0, 4));

    TraceCapture traces;
    const Points many = RandomCube(3000);
    const KIVFMMFindClosestPoints finder(many, 0, true);
    EXPECT_TRUE(traces.Contains(" Reorder subset of 2670 points."));
}

TEST(PolynomialManager, IgnoresTermsThatDependOnTheOthers) {
    // 1, x, y and z = x at the corners of a square, twice over.
    KIVMathMxNMatrix terms(8, 4, 1.0);
    std::vector<double> affine(8), saddle(8), sum(8);
    for (int i = 0; i < 8; ++i) {
        const double x = i % 2 ? 1 : -1, y = i / 2 % 2 ? 1 : -1;
        terms.SetCoef(i, 1, x);
        terms.SetCoef(i, 2, y);
        terms.SetCoef(i, 3, x);
        affine[i] = 3 + 4 * x - y;
        // Over the four corners x * y sums to zero against 1, x and y. The second part changes
        // sign between the two halves, whose terms are equal, so it cancels too.
        saddle[i] = x * y + (i < 4 ? 1 : -1) * (i % 4 + 1); // orthogonal to the terms
        sum[i] = affine[i] + saddle[i];
    }
    const KIVFMMPolynomialManager manager(&terms);
    std::vector<double> coefficients(4), values(8);
    ASSERT_EQ(manager.LeastSquaresCoefficients(sum.data(), coefficients.data()), 0);
    // Columns 1 and 3 are both x, so any split of the slope 4 fits; the one of least norm, 2 and
    // 2, is expected.
    EXPECT_THAT(coefficients, Pointwise(DoubleNear(1e-12), {3, 2, -1, 2}));
    ASSERT_EQ(manager.EvaluatePolynomial(coefficients.data(), values.data()), 0);
    EXPECT_THAT(values, Pointwise(DoubleNear(1e-12), affine));
    ASSERT_EQ(manager.Project(sum.data()), 0);
    EXPECT_THAT(sum, Pointwise(DoubleNear(1e-12), saddle));

    terms.SetCoef(0, 0, std::nan(""));
    EXPECT_EQ(KIVFMMPolynomialManager(&terms).Project(sum.data()), 666);
}

} // namespace
