/*
 * Checks vectors, matrices, quaternions, planes, transformations and boxes against results known
 * in advance. Matrices are built from chosen eigenvalues and random rotations, and the answers are
 * compared by rebuilding the input, with tolerances that follow its scale.
 */
#include "Errors.h"
#include "KIVMathBox.h"
#include "KIVMathPlane.h"
#include "KIVMathTransformation.h"
#include "Random.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

const KIVMathVector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Builds axes * D * transposed axes, with D the diagonal matrix of the values. The columns of axes
// become the eigenvectors, provided that axes is orthogonal.
KIVMath3x3Matrix WithEigenvalues(const KIVMathVector& values, const KIVMath3x3Matrix& axes) {
    return axes * KIVMath3x3Matrix::FromRows(values.x * kX, values.y * kY, values.z * kZ) * axes.Transposed();
}

TEST(Vector, AnglesStayInTheirRanges) {
    EXPECT_DOUBLE_EQ(kX.GetAngleTo(-kX), KIVPI);
    // The cosine of this angle rounds to exactly 1, so an arc cosine of the dot product would
    // return 0.
    EXPECT_DOUBLE_EQ(kX.GetAngleTo({1, 1e-10, 0}), 1e-10);
    EXPECT_EQ((-kX - kY - kZ).GetAngleTo({}), 0);
    EXPECT_DOUBLE_EQ(kX.GetAngleTo(kY, kZ), KIVPI / 2);
    EXPECT_DOUBLE_EQ(kX.GetAngleTo(kY, -kZ), 3 * KIVPI / 2);
    // The angle is 2 pi less 1e-20, which rounds to 2 pi; the range excludes that end.
    EXPECT_LT(kX.GetAngleTo({1, -1e-20, 0}, kZ), 2 * KIVPI);
}

TEST(Matrix3x3, EigenVectorsAreOrthonormalAndAscending) {
    Random random;
    // Each triple is ascending, as the results must be, and the repeated values leave the choice
    // of eigenvectors open.
    for (const KIVMathVector expected : {KIVMathVector(-2, 1, 5), {1, 1, 3}, {0, 0, 7}, {2, 2, 2}, {0, 0, 0}}) {
        for (const double scale : {1e-30, 1.0, 1e30}) {
            const KIVMath3x3Matrix matrix = WithEigenvalues(expected * scale, random.Rotation());
            int count = 0;
            double values[3];
            KIVMathVector vectors[3];
            matrix.EigenVectors(count, values, vectors);

            const auto axes = KIVMath3x3Matrix::FromColumns(vectors[0], vectors[1], vectors[2]);
            EXPECT_EQ(count, 3);
            EXPECT_LT(Difference(axes * axes.Transposed(), {}), 1e-14);
            // Rebuilds the matrix instead of comparing vectors, since equal eigenvalues allow many
            // valid sets of axes.
            EXPECT_LT(Difference(WithEigenvalues(expected * scale, axes), matrix), 1e-13 * scale);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(values[k] / scale, expected[k], 1e-13);
        }
    }
}

TEST(Matrix3x3, DiagonalMatrixHasTheAxesAsEigenVectors) {
    int count = 0;
    double values[3];
    KIVMathVector vectors[3];
    WithEigenvalues({4, 1, 1}, {}).EigenVectors(count, values, vectors);
    // The ascending order is 1, 1, 4, so the X axis, which belongs to 4, comes last.
    EXPECT_TRUE(vectors[0] == kY && vectors[1] == kZ && vectors[2] == kX);
}

TEST(Matrix3x3, SingularityDoesNotDependOnScale) {
    Random random;
    for (const double scale : {1e-40, 1.0, 1e40}) {
        KIVMath3x3Matrix inverse;
        // The determinant is 0.002 * scale^3, about 2e-123 for the smallest scale, and the matrix
        // must still count as regular. A fixed threshold on the determinant would fail here.
        const KIVMath3x3Matrix regular = WithEigenvalues({1e-3, 1, 2}, random.Rotation()) * random.Rotation() * scale;
        ASSERT_TRUE(regular.Inverse(inverse));
        EXPECT_LT(Difference(regular * inverse, {}), 1e-12);
        // Rounding in the rotated product can leave a tiny nonzero determinant, so singularity has
        // to be judged relative to the matrix's size.
        EXPECT_FALSE((WithEigenvalues({0, 1, 2}, random.Rotation()) * scale).Inverse(inverse));
        EXPECT_FALSE((WithEigenvalues({0, 0, 2}, random.Rotation()) * scale).Inverse(inverse));
    }
}

TEST(Quaternion, IsActiveAndSurvivesTheRoundTrip) {
    EXPECT_LT((KIVMathQuaternion::FromAxisAngle(kZ, KIVPI / 2).QuaternionToRotMatrix() * kX - kY).Norm(), 1e-15);
    for (const KIVMathVector axis : {kX, kY, kZ, {1, -2, 3}}) {
        // At KIVPI the scalar part of the quaternion is practically zero, so the way back from the
        // matrix cannot divide by it.
        for (const double angle : {0.0, 0.3, 3.0, KIVPI}) {
            const KIVMath3x3Matrix rotation = KIVMathQuaternion::FromAxisAngle(axis, angle).QuaternionToRotMatrix();
            EXPECT_LT(Difference(KIVMathQuaternion::RotMatrixToQuaternion(rotation).QuaternionToRotMatrix(), rotation),
                      1e-15);
        }
    }
}

TEST(Quaternion, SlerpTakesTheShortArc) {
    const auto turn = [](double angle) { return KIVMathQuaternion::FromAxisAngle({1, 2, 3}, angle); };
    for (const double arc : {0.0, 1e-9, 1.0, -2.5})
        for (const double t : {0.0, 0.25, 1.0})
            EXPECT_LT(Difference(turn(0.5).Slerp(turn(0.5 + arc + 2 * KIVPI), t).QuaternionToRotMatrix(),
                                 turn(0.5 + t * arc).QuaternionToRotMatrix()),
                      1e-14);
}

TEST(Plane, KeepsTheSignOfItsNormal) {
    const KIVMathPoint origin(1, 2, 3);
    for (const KIVMathVector normal : {kX, -kX, kY, -kZ, {1e-9, -2e-9, 3e-9}}) {
        const KIVMathPlane plane(origin, normal);
        const KIVMathPoint above = plane.EvalPoint(3, 4) + 2 * normal.Normalized();
        EXPECT_LT((plane.GetNormal() - normal.Normalized()).Norm(), 1e-15);
        // The distance counts from the point to the plane along the normal, hence negative on the
        // side the normal points to.
        EXPECT_NEAR(Distance(above, plane), -2, 1e-14);
        // 5 is the length of the offset (3, 4), which holds only if the plane's two directions are
        // orthonormal.
        EXPECT_NEAR(plane.Project(above).DistanceTo(origin), 5, 1e-14);

        double parameter = 0;
        ASSERT_TRUE(plane.Intersect(KIVMathLine(above, 7 * normal), parameter, 1e-12));
        // The parameter is a length: -2 and not -2/7, although the line was given a direction
        // seven times too long.
        EXPECT_NEAR(parameter, -2, 1e-14);
    }
    EXPECT_FALSE(KIVMathPlane().SetDirections(kY, -3 * kY));
}

TEST(Transformation, ComposesAndInverts) {
    Random random;
    const KIVMathTransformation first(random.Rotation() * 2, {1, 2, 3}), second(random.Rotation(), {-4, 0, 1});
    const KIVMathPoint p(0.3, 0.5, -0.7);
    KIVMathTransformation inverse;
    ASSERT_TRUE((second * first).Inverse(inverse));
    // The product applies its right factor first. The scale of 2 makes a mere transpose fail as
    // the inverse.
    EXPECT_LT((inverse * (second * (first * p))).DistanceTo(p), 1e-14);
}

TEST(Box, ContainsItsFaces) {
    KIVMathBox box;
    // A new box is empty and does not hold even the origin.
    EXPECT_FALSE(box.IsContaining({}));
    box.AddInside({1, 2, 0});
    box.AddInside({-1, 0, 0});
    EXPECT_TRUE(box.IsContaining({1, 1, 0}));
    // The box is flat in z, and no tolerance widens it.
    EXPECT_FALSE(box.IsContaining({0, 1, 1e-300}));
}

} // namespace
