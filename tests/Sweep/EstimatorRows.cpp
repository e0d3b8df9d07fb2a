/*
 * Fits planes, cylinders, a rotation and a list symmetry to the input's points, and returns
 * figures measured on each fit. The plane rows differ in how they feed the estimator, but all end
 * in ReadPlane, which turns an unfinished fit into kRefused. Chords supplies the tangents, the raw
 * material of the normals and the lengths for the symmetry. The misuse functions check the state
 * before any computation and the reaction to null, negative and degenerate arguments.
 */
#include "KIVBuildAveragePlane.h"
#include "KIVError.h"
#include "KIVHYVBestCylinder.h"
#include "KIVMathRotationEstimation.h"
#include "KIVMathSymOnList.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <memory>

namespace sweep {
namespace {

using Numbers = std::vector<double>;
using PlaneEstimator = std::unique_ptr<KIVBuildAveragePlane>;

// Returns nine numbers: four bounds, two distances, the angle, the normal's length and the
// distance from the centre to the plane. For a unit normal and a centre on the plane the last two
// are 1 and 0, so a malformed plane shows up there.
Outcome ReadPlane(const KIVBuildAveragePlane& estimator, KIVMathSetOfPoints& points) {
    if (!estimator.IsDone()) return kRefused;
    const KIVMathPlane& plane = estimator.GetPlane();
    Numbers numbers(6);
    estimator.GetBounds(numbers[0], numbers[1], numbers[2], numbers[3]);
    estimator.GetMaxDistances(&points, numbers[4], numbers[5]);
    numbers.insert(numbers.end(),
                   {estimator.GetMaxAngle(), plane.GetNormal().Norm(), plane.DistanceTo(estimator.GetCenter())});
    return numbers;
}

// kMethod goes to Compute and kMode to the factory, so rows can vary either one alone. The count
// is halved as an integer: 7 points give 3.
template <short kMethod, int kMode>
Outcome PlaneOfPoints(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    const PlaneEstimator estimator(CreateBuildAveragePlane(KIVTolerance(input.size), kMode));
    estimator->Compute(&points, input.Count() / 2, kMethod);
    return ReadPlane(*estimator, points);
}

// From each point to the next, and from the last to the first.
KIVMathSetOfVectors Chords(const Input& input) {
    KIVMathSetOfVectors chords;
    // The modulo closes the loop: of 4 points, the last has (3 + 1) % 4 = 0 as its successor. A
    // single point gives one zero vector, and no points give none.
    for (int i = 0; i < input.Count(); ++i) chords.push_back(input.points[(i + 1) % input.Count()] - input.points[i]);
    return chords;
}

Outcome PlaneOfTangents(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    KIVMathSetOfVectors tangents = Chords(input);
    const PlaneEstimator estimator(CreateBuildAveragePlane(KIVTolerance(input.size), 2));
    estimator->FromTangents(&tangents, &points, {0, 0, 1}, 1, nullptr);
    return ReadPlane(*estimator, points);
}

template <int kMode>
Outcome PlaneOfNormals(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    KIVMathSetOfVectors normals = Chords(input);
    // The cross product with the y axis turns (a, b, c) into (-c, 0, a), so a chord (3, 1, 4)
    // becomes (-0.8, 0, 0.6). A chord along y leaves a zero vector to normalise.
    for (KIVMathVector& chord : normals) chord = chord.Cross({0, 1, 0}).Normalized();
    const PlaneEstimator estimator(CreateBuildAveragePlane(KIVTolerance(input.size), kMode));
    estimator->FromNormals(&normals, &points, 1e-6, nullptr);
    return ReadPlane(*estimator, points);
}

void MisusePlane(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    const PlaneEstimator estimator(CreateBuildAveragePlane(KIVGetDefaultTolerance(), 1));
    double umin = 0, vmin = 0, umax = 0, vmax = 0;
    estimator->GetBounds(umin, vmin, umax, vmax);
    // Before any computation the estimator counts as done, and its bounds are inside out, which
    // marks an empty range.
    EXPECT_TRUE(estimator->IsDone() && umin == 1e200 && vmax == -1e200);
    // Starting from 1 shows that the call writes both distances even without points.
    double above = 1, below = 1;
    estimator->GetMaxDistances(nullptr, above, below);
    EXPECT_TRUE(above == 0 && below == 0);
    estimator->Compute(&points, -1, 0);
    EXPECT_TRUE(estimator->IsFailed());
    estimator->FromNormals(nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(estimator->IsFailed());
}

// The estimator has no status, so whatever it gives counts. The patch bends about y.
template <int kExponent>
Outcome FitACylinder(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    // The starting axis runs along y beside the patch: for size 10 it passes through (6, 5, -5)
    // with radius 8.
    const std::unique_ptr<KIVHYVBestCylinder> fit(
        CreateBuildBestCylinder(&points, KIVMathPoint(input.size * KIVMathVector(0.6, 0.5, -0.5)), {0, 1, 0},
                                0.8 * input.size, {1, 0, 0}, KIVTolerance(input.size), nullptr));
    fit->SetNbPoints(input.Count());
    fit->SetExponent(kExponent);
    fit->Run();
    Numbers numbers(4);
    fit->GetExtent(numbers[0], numbers[1], numbers[2], numbers[3]);
    // The axis is reduced to its distance from the origin, so sliding its base point along it
    // changes nothing.
    numbers.insert(numbers.end(), {fit->GetRadius(), fit->GetAxis().DistanceTo({})});
    return numbers;
}

void MisuseCylinder(const Input& input) {
    KIVMathSetOfPoints points = input.points;
    const auto create = [&](double scale) {
        return std::unique_ptr<KIVHYVBestCylinder>(
            CreateBuildBestCylinder(&points, {}, {0, 1, 0}, 3, {1, 0, 0}, KIVTolerance(scale), nullptr));
    };
    const auto fit = create(1);
    fit->Run();
    fit->SetNbPoints(-1);
    fit->SetExponent(-1);
    fit->Run();
    // The radius is still the 3 given to the factory, after a plain run and another with negative
    // settings.
    EXPECT_EQ(fit->GetRadius(), 3);
    // The whole expression is under test, so a throw from the tolerance, the factory or Run
    // satisfies it.
    EXPECT_THROW(create(-1)->Run(), KIVError);
    // One argument is bad at a time: first a zero direction with a good radius, then a good
    // direction with a NaN radius.
    for (const auto& [direction, radius] : {std::pair(KIVMathVector(), 3.0), {KIVMathVector(0, 1, 0), std::nan("")}})
        EXPECT_EQ(CreateBuildBestCylinder(&points, {}, direction, radius, {1, 0, 0}, KIVTolerance(), nullptr), nullptr);
}

// Each point is paired with itself, turned by a third about the diagonal.
Outcome EstimateARotation(const Input& input) {
    KIVMathRotationEstimation estimation;
    // The pairs fit a rotation exactly: (1, 0, 0) goes to (0, 1, 0), and (0, 1, 0) to (0, 0, 1).
    for (const KIVMathPoint& p : input.points) estimation.AddVectors(p.AsVector(), {p.z, p.x, p.y}, 1);
    KIVMathTransformation motion;
    if (estimation.GetEstimedTransformation({1, 2, 3}, {}, motion) != 0) return kRefused;
    // One moved point takes in both the rotation and the translation of the motion.
    return Coordinates(motion * KIVMathPoint(4, 5, 6));
}

void MisuseRotation(const Input&) {
    KIVMathQuaternion rotation;
    EXPECT_EQ(KIVMathRotationEstimation::RotMatrixToQuaternion(nullptr, rotation), 666);
    KIVMath3x3Matrix matrix;
    // With no pairs at all the call still succeeds, and the determinant of 1 rules out a zero
    // matrix or a mirror.
    EXPECT_EQ(KIVMathRotationEstimation().GetEstimedRotation(matrix), 0);
    EXPECT_NEAR(matrix.Determinant(), 1, 1e-12);
}

Outcome FindASymmetry(const Input& input) {
    Numbers lengths;
    for (const KIVMathVector& chord : Chords(input)) lengths.push_back(chord.Norm());
    // There is one chord for each point, so the count matches the lengths. The vector must stay
    // alive while symmetry may read it.
    const std::unique_ptr<KIVMathSymOnList> symmetry(KIVCreateKIVMathSymOnList(lengths.data(), input.Count(), 1));
    if (symmetry->Compute() != 0) return kRefused;
    return Numbers{symmetry->GetError()};
}

void MisuseSymmetry(const Input&) {
    const std::unique_ptr<KIVMathSymOnList> symmetry(KIVCreateKIVMathSymOnList(nullptr, 3, 1));
    int index = 0;
    short kind = 0;
    // The factory accepts the null list; the fault shows in the queries, where index changes from
    // 0 to -66.
    symmetry->GetAxis(index, kind);
    EXPECT_EQ(index, -66);
    EXPECT_EQ(symmetry->Compute(), 666);
    EXPECT_EQ(symmetry->Dump(), 666);
}

const Rows kRows{
    {"PolygonPlane", PlaneOfPoints<0, 0>, MisusePlane},
    {"InertiaPlane", PlaneOfPoints<1, 0>, MisusePlane},
    {"GuardedInertiaPlane", PlaneOfPoints<1, 4>, MisusePlane},
    {"PlaneOfTangents", PlaneOfTangents, MisusePlane},
    {"PlaneOfNormals", PlaneOfNormals<0>, MisusePlane},
    {"MinimisedPlaneOfNormals", PlaneOfNormals<1>, MisusePlane},
    {"CylinderByBFGS", FitACylinder<1>, MisuseCylinder},
    {"CylinderByNewton", FitACylinder<2>, MisuseCylinder},
    {"RotationEstimation", EstimateARotation, MisuseRotation},
    {"SymOnList", FindASymmetry, MisuseSymmetry},
};

} // namespace
} // namespace sweep
