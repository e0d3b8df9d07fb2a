/*
 * Estimates the rotation that best carries one set of weighted vectors onto another, or that
 * averages weighted matrices, and compares it with the exact one. Pairs and matrices are
 * accumulated first, the first request computes the answer, and later requests return the same
 * answer until Reset. Data of extreme length, mirrored data, too few data and non-finite data are
 * also covered.
 */
#include "Errors.h"
#include "KIVMathRotationEstimation.h"
#include "Random.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

KIVMath3x3Matrix Turn(const KIVMathVector& axis, double angle) {
    return KIVMathQuaternion::FromAxisAngle(axis, angle).QuaternionToRotMatrix();
}

KIVMath3x3Matrix Estimate(KIVMathRotationEstimation& estimation) {
    // The output starts as the zero matrix, so a call that reports success without writing would
    // be noticed.
    KIVMath3x3Matrix rotation = KIVMath3x3Matrix::Zero();
    EXPECT_EQ(estimation.GetEstimedRotation(rotation), 0);
    return rotation;
}

TEST(RotationEstimation, RecoversKnownRotations) {
    Random random;
    // Each component in turn is the largest one, and the last axes have ties, so every choice of a
    // leading quaternion component is exercised.
    for (const KIVMathVector& axis : {KIVMathVector(3, 1, -1), {1, 3, -1}, {-1, 1, 3}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}})
        for (const double angle : {0.0, 0.7, 2.8, KIVPI})
            for (const int pairs : {2, 10}) {
                const KIVMath3x3Matrix exact = Turn(axis, angle);
                KIVMathRotationEstimation estimation;
                for (int i = 0; i < pairs; ++i) {
                    const KIVMathVector u = random.Vector();
                    estimation.AddVectors(u, exact * u, random.Uniform(0.5, 2));
                }
                EXPECT_LT(Difference(Estimate(estimation), exact), 1e-12);

                KIVMathQuaternion q;
                estimation.GetEstimedRotation(q);
                // At KIVPI both q and -q have w near zero and describe the same rotation. The axis
                // must then come out as listed, which has its largest component positive.
                EXPECT_NEAR(KIVMathVector(q.x, q.y, q.z).Dot(axis.Normalized()), std::sin(angle / 2), 1e-12);
                EXPECT_NEAR(q.w, std::cos(angle / 2), 1e-12);
            }
}

TEST(RotationEstimation, MirroredDataGiveWayAlongTheirWeakestAxis) {
    // The second image is reversed, so a reflection would fit exactly. Among rotations the turn
    // itself scores 3 - 1 + 2 = 4, while giving up the third axis instead would score 3 + 1 - 2 =
    // 2.
    const KIVMath3x3Matrix turn = Turn({1, 2, 3}, 1);
    KIVMathRotationEstimation estimation;
    estimation.AddVectors({1, 0, 0}, turn.GetColumn(0), 3);
    estimation.AddVectors({0, 1, 0}, -turn.GetColumn(1), 1);
    estimation.AddVectors({0, 0, 1}, turn.GetColumn(2), 2);
    EXPECT_LT(Difference(Estimate(estimation), turn), 1e-12);
}

TEST(RotationEstimation, AveragesMatricesAndKeepsItsAnswerUntilReset) {
    const KIVMathVector axis(1, -2, 2);
    KIVMathRotationEstimation estimation;
    estimation.AddMatrix(Turn(axis, 0), 2);
    estimation.AddMatrix(Turn(axis, KIVPI / 2), 1);
    // Two parts at angle 0 and one at a right angle add up to cosine 2 and sine 1, hence the angle
    // atan(1 / 2).
    const KIVMath3x3Matrix mean = Turn(axis, std::atan(0.5));
    EXPECT_LT(Difference(Estimate(estimation), mean), 1e-12);

    // The answer already exists, so this matrix must not change it, neither in the transformation
    // below nor before Reset.
    estimation.AddMatrix(Turn(axis, 2), 5);
    const KIVMathPoint from(1, 2, 3), to(-4, 5, 6);
    KIVMathTransformation motion;
    ASSERT_EQ(estimation.GetEstimedTransformation(from, to, motion), 0);
    EXPECT_LT(Difference(motion.GetMatrix(), mean), 1e-12);
    EXPECT_LT((motion * from).DistanceTo(to), 1e-12);

    estimation.Reset();
    estimation.AddMatrix(Turn(axis, 2), 5);
    EXPECT_LT(Difference(Estimate(estimation), Turn(axis, 2)), 1e-12);
}

// The products of vectors of any finite length may leave the range of double, but their rotation is that of any other
// length. A power of two scales the products exactly, so within the range it gives the same bits.
TEST(RotationEstimation, RecoversTheRotationOfVectorsOfAnyLength) {
    const KIVMath3x3Matrix exact = Turn({1, -2, 0.5}, 2);
    const auto estimate = [&](double length, double weight) {
        // The generator restarts with the same seed on every call, so only the length and the
        // weight differ between estimates.
        Random random(3);
        KIVMathRotationEstimation estimation;
        for (int i = 0; i < 20; ++i) {
            const KIVMathVector u = random.Vector();
            EXPECT_EQ(estimation.AddVectors(length * u, length * (exact * u), weight * random.Uniform(0.5, 2)), 0);
        }
        return Estimate(estimation);
    };
    const KIVMath3x3Matrix unscaled = estimate(1, 1);
    // Squared, 1e-170 vanishes and 1e160 overflows, while 1e-160 leaves a subnormal number with
    // few digits.
    for (const double length : {1e-154, 1e-160, 1e-170, 1e-200, 1e-300, 1e150, 1e154, 1e160, 1e300}) {
        SCOPED_TRACE(length);
        EXPECT_LT(Difference(estimate(length, 1), exact), 1e-14);
    }
    EXPECT_LT(Difference(estimate(1, 1e-320), exact), 1e-14);
    // The products are 2^-1000 and 2^1000, still within the range, so equality is exact.
    for (const double power : {0x1p-500, 0x1p500}) EXPECT_EQ(estimate(power, 1), unscaled) << power;

    KIVMathRotationEstimation averaged;
    for (const double weight : {1e-300, 3e-300}) averaged.AddMatrix(exact, weight);
    EXPECT_LT(Difference(Estimate(averaged), exact), 1e-14);
}

TEST(RotationEstimation, TooFewDataGiveARotationAndNonFiniteDataNone) {
    KIVMathRotationEstimation empty, single, broken;
    EXPECT_NEAR(Estimate(empty).Determinant(), 1, 1e-12);
    // Both vectors have length 3. One pair leaves the turn about the image free, so only the image
    // itself is checked.
    single.AddVectors({1, 2, 2}, {0, -3, 0}, 1);
    EXPECT_LT((Estimate(single) * KIVMathVector(1, 2, 2) - KIVMathVector(0, -3, 0)).Norm(), 1e-12);
    broken.AddVectors({1, 0, 0}, {0, NAN, 0}, 1);
    KIVMathQuaternion q;
    EXPECT_EQ(broken.GetEstimedRotation(q), 1);
}

} // namespace
