/*
 * Checks the building blocks of the deformation one by one against a full scan, a closed form or a
 * quadrature. Tests that need voxels take them from a fixture whose tree owns them. Where targets
 * matter, they go to the tree first; a voxel then decides whether it has enough of them, is marked
 * as bounced and is blended to their motion, while the free voxels get unknowns. The sparse system
 * is tested with known coefficients before it is filled from the links between voxels.
 */
#include "Errors.h"
#include "KIVMVDFitPlane.h"
#include "KIVMVDRigidTransfoBlender.h"
#include "PointClouds.h"
#include "VoxelLinkAssembler.h"
#include "VoxelTree.h"
#include "VoxelVectorField.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using namespace support;
using kiv::FromArray;
using kiv::ToArray;

KIVMVDPoints ToArrays(const std::vector<KIVMathPoint>& points) {
    KIVMVDPoints arrays;
    for (const KIVMathPoint& point : points) arrays.push_back(ToArray(point));
    return arrays;
}

KIVMath3x3Matrix Rotation(const KIVMathVector& axis, double angle) {
    return KIVMathQuaternion::FromAxisAngle(axis, angle).QuaternionToRotMatrix();
}

/// The voxels of the cube [0, 8]^3 and of more points in it.
struct Voxels {
    // Declared before the tree, which is given its address, so it is built first and destroyed
    // last. The pointers in all are borrowed from the tree.
    KIVMVDPoints points;
    VoxelTree tree;
    std::vector<Voxel*> all;

    Voxels(const std::vector<KIVMathPoint>& inner, int capacity, int depth) : points(ToArrays(inner)) {
        // The two corners stretch the cloud to the whole cube, so halving gives edges of 8, 4 and
        // 2, which compare without rounding. They go last, which leaves the inner points the
        // indices that targets refer to.
        points.insert(points.end(), {{0, 0, 0}, {8, 8, 8}});
        const KIVMathBox box({0, 0, 0}, {8, 8, 8});
        tree.Build(&points, capacity, 0, depth, true, nullptr);
        tree.CreateVoxels(nullptr, &box, 0, 0);
        // Collected once: children that a test makes with Subdivide do not appear in all.
        for (const auto& voxel : tree.GetVoxels()) all.push_back(voxel.get());
    }
};

TEST(OctantTree, FindsThePointsInARadius) {
    KIVMVDPoints points = ToArrays(RandomCube(2000));
    // Forty equal points cannot be shared out among leaves of 32, whatever the depth.
    points.insert(points.end(), 40, {0.5, 0.5, 0.5});
    OctantTree tree;
    tree.Build(&points, 32, 0, -1, false, nullptr);
    std::vector<int> found;
    std::vector<double> squares;
    for (const KIVMathPoint& centre : RandomCube(20, 2, -0.2, 1.2)) {
        for (const double radius : {0.1, 0.6}) {
            std::vector<int> expected;
            // Strictly less: a point at exactly the radius is not expected.
            for (int k = 0; k < std::ssize(points); ++k)
                if (FromArray(points[k]).DistanceTo(centre) < radius) expected.push_back(k);
            tree.SearchInRadius(ToArray(centre), radius, found, squares);
            // The squares run parallel to found, so they are checked before the sort breaks the
            // pairing.
            for (std::size_t k = 0; k < found.size(); ++k)
                ASSERT_EQ(squares[k], FromArray(points[found[k]]).SquareDistanceTo(centre));
            std::ranges::sort(found);
            EXPECT_EQ(found, expected);
        }
    }
}

TEST(Voxel, FindsTheNeighboursThatAFullScanFindsBeforeAndAfterRefinement) {
    Voxels voxels(RandomCube(60, 1, 1, 4), 3, 2);
    std::vector<Voxel*> leaves = voxels.all;
    for (int round = 0; round < 2; ++round) {
        for (Voxel* voxel : leaves) {
            const std::vector<Voxel*>& found = voxel->FindNeighbours();
            const std::set<Voxel*> distinct(found.begin(), found.end());
            EXPECT_EQ(distinct.size(), found.size());
            for (Voxel* other : leaves) {
                int touching = 0, overlapping = 0, face;
                for (int axis = 0; axis < 3; ++axis) {
                    // Negative where the extents overlap, zero where they touch. Cells of edge 2
                    // centred at (1, 1, 1) and (3, 1, 1) have gaps of 0, -2 and -2: two
                    // overlapping axes and a touching one make a shared face. A voxel compared
                    // with itself overlaps on three axes and so must not be found.
                    const double gap =
                        std::abs(voxel->centre[axis] - other->centre[axis]) - voxel->halfSize - other->halfSize;
                    touching += gap == 0;
                    overlapping += gap < 0;
                }
                // Cells across a small gap may count too.
                ASSERT_TRUE(distinct.contains(other) ? overlapping == 2 && other->HasCommonFace(*voxel, face)
                                                     : overlapping != 2 || touching == 0);
            }
            for (const Voxel* neighbour : found) ASSERT_TRUE(neighbour->leaf);
        }
        // Only the first round refines, and only every third voxel, so the second looks for
        // neighbours across refined and unrefined cells.
        for (std::size_t k = 0; round == 0 && k < voxels.all.size(); k += 3) {
            voxels.all[k]->Subdivide();
            for (int child = 0; child < 8; ++child) leaves.push_back(voxels.all[k]->GetRefinedChild(child));
        }
        // A subdivided voxel is no longer a leaf; its children stand in for it.
        std::erase_if(leaves, [](const Voxel* voxel) { return !voxel->leaf; });
    }
}

TEST(Voxel, FollowsTheNearestLabelAndHandsItsMotionDown) {
    Voxels voxels({{1, 1, 1}, {3, 4, 5}, {5, 4, 3}}, 100, 0);
    Voxel& voxel = *voxels.all.front();
    KIVMVDPointMap targets = {{0, {9, 9, 9}}, {1, {3, 4, 6}}};
    const std::vector<int> labels = {7}; // the others have 0
    voxels.tree.SetDualPts(&targets, &labels);
    EXPECT_FALSE(voxel.ComputeBounc(false));
    // The third target is enough, although point 0 has another label. Points 1 and 2, the nearest
    // to the centre (4, 4, 4), share the label 0 and move by (0, 0, 1) and (0, 0, 3), on average
    // (0, 0, 2). Point 0 would move by (8, 8, 8) and has no say.
    targets[2] = {5, 4, 6};
    ASSERT_TRUE(voxel.ComputeBounc(false));

    voxel.SetBounced(1);
    voxel.Subdivide(); // no child has three targets
    for (int number = 0; number < 8; ++number) {
        Voxel& child = *voxel.GetRefinedChild(number);
        child.BlendToTarget(1);
        // Zero unknowns add nothing to the motion handed down by the parent.
        child.UpdatePosition({}, {});
        EXPECT_EQ(child.GetCurrentCentre() - child.centre, KIVMathVector(0, 0, 2));
    }
}

TEST(Voxel, MovesRigidlyByItsUnknowns) {
    Voxels voxels({}, 100, 0);
    Voxel& voxel = *voxels.all.front();
    voxel.UpdatePosition({0, 0, 0.5}, {1, 2, 3});
    // The centre turns about the origin to first order: (0, 0, 0.5) x (4, 4, 4) = (-2, 2, 0). With
    // the shift it arrives at (3, 8, 7).
    const KIVMathPoint centre(4 - 2 + 1, 4 + 2 + 2, 4 + 3);
    EXPECT_LT(voxel.GetCurrentCentre().DistanceTo(centre), 1e-12);
    // The box itself turns by a true rotation of atan(0.5), about 0.46 radians, so its half
    // diagonal keeps its length.
    const KIVMathVector arm = Rotation({0, 0, 1}, std::atan(0.5)) * KIVMathVector(4, 4, 4);
    EXPECT_LT(voxel.GetBox().GetHighLimit().DistanceTo(centre + arm), 1e-12);
}

TEST(RigidBlender, TurnsAndShiftsInProportion) {
    const KIVMathVector axis(1, 2, 3);
    const KIVMVDRigidTransfoBlender blender(KIVMathTransformation(Rotation(axis, 2), {1, 0, 0}),
                                            KIVMathTransformation(Rotation(axis, 4), {1, 4, 0}));
    // At 0.25 the angle is 2.5 and the shift in y is 1. The angles lie 2 radians apart, less than
    // half a turn, so the shorter way between them is the direct one.
    for (const double t : {0.0, 0.25, 1.0}) {
        KIVMathTransformation result;
        blender.Blend(t, result);
        EXPECT_LT(Difference(result.GetMatrix(), Rotation(axis, 2 + 2 * t)), 1e-14);
        EXPECT_EQ(result.GetVector(), KIVMathVector(1, 4 * t, 0));
    }
}

TEST(FitPlane, FindsATiltedPlaneAndFallsBackOnZ) {
    const KIVMathPlane tilted = FitPlane({{0, 0, 0}, {2, 0, 2}, {0, 2, 0}, {2, 2, 2}});
    EXPECT_EQ(tilted.GetOrigin(), KIVMathPoint(1, 1, 1));
    // The cross product vanishes for either sign of the normal.
    EXPECT_LT(tilted.GetNormal().Cross({1, 0, -1}).Norm(), 1e-14);
    // No points at all, three points although they span a plane, and four points in a line all
    // give the z axis.
    for (const KIVMVDPoints& points :
         {KIVMVDPoints{}, {{0, 0, 0}, {2, 0, 2}, {0, 2, 0}}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}})
        EXPECT_EQ(FitPlane(points).GetNormal(), KIVMathVector(0, 0, 1));
}

TEST(SparseSystem, SolvesAndStopsAsItSays) {
    // Second differences on 30 unknowns, and a last one that nothing refers to.
    constexpr int kSize = 30;
    KIVMVDSparseSystem system;
    system.Resize(kSize + 1);
    for (const int i : Random().Permutation(kSize)) {
        system.AddCoef(2, i, i);
        if (i == 0) continue;
        // This and the next call add to the same symmetric pair of entries, whose sum is -1. The
        // rows come shuffled, so the result must not depend on the order of assembly.
        system.AddCoef(-0.25, i, i - 1);
        system.AddCoef(-0.75, i - 1, i);
    }
    system.BuildChains();
    const std::vector<double> zero(kSize + 1);
    std::vector<double> b(kSize + 1, 2), x;
    // The last row has no coefficients, so only a zero on the right can be met.
    b.back() = 0;
    // Until SetParameters is called, the solve ends after a single iteration.
    EXPECT_EQ(system.SolveCGSSOR(x, b, zero), 1);

    system.SetParameters(1e-12, 100, 1);
    EXPECT_LT(system.SolveCGSSOR(x, b, zero), kSize);
    // For f(i) = (i + 1)(30 - i), each row gives 2f(i) - f(i - 1) - f(i + 1) = 2. As f(-1) and
    // f(30) are 0, the end rows hold too, and so does the unused unknown.
    for (int i = 0; i <= kSize; ++i) EXPECT_NEAR(x[i], (i + 1) * (kSize - i), 1e-9);
    EXPECT_EQ(system.SolveCGSSOR(x, zero, zero), 0);

    system.ZeroValues(); // then a diagonal system, which the first iteration solves exactly
    for (int i = 0; i < kSize; ++i) system.AddCoef(2, i, i);
    system.BuildChains();
    EXPECT_EQ(system.SolveCGSSOR(x, b, zero), 1);
    EXPECT_EQ(x[7], 1);
}

TEST(VoxelLinks, AssembleTheEnergyThatQuadratureGives) {
    // Voxels of two sizes. The first holds a tilted square of targets, and the others are free.
    Voxels voxels({{1, 1, 0.5}, {1.5, 1, 1}, {1, 1.5, 0.5}, {1.5, 1.5, 1}, {3, 3, 3}}, 5, 1);
    const KIVMVDPointMap targets = {{0, {2, 1, 0}}, {1, {3, 1, 0}}, {2, {2, 2, 0}}, {3, {3, 2, 0}}};
    voxels.tree.SetDualPts(&targets, nullptr);
    std::vector<VoxelLink> links;
    int nbFree = 0;
    for (Voxel* voxel : voxels.all) {
        voxel->SetBounced(voxel->ComputeBounc(false));
        if (voxel->IsBounced()) voxel->BlendToTarget(1);
        // Only free voxels are numbered, and the six unknowns of each start at six times its
        // number. Links point to the voxels, so a neighbour numbered later in this loop still has
        // its final number at assembly.
        voxel->SetIndex(voxel->IsBounced() ? -1 : nbFree++);
        for (const Voxel* neighbour : voxel->FindNeighbours()) links.emplace_back(voxel, neighbour);
    }
    ASSERT_EQ(nbFree + 1, std::ssize(voxels.all));

    KIVMVDSparseSystem system;
    system.Resize(6 * nbFree);
    std::vector<double> b(6 * nbFree), x(6 * nbFree), ax;
    // What is returned is the part of the energy that does not depend on the unknowns; the loop
    // below adds xAx - 2bx.
    double energy = VoxelLinkAssembler(system, b).AssembleSystem(links);
    system.BuildChains();
    Random random;
    for (double& unknown : x) unknown = random.Uniform(-0.1, 0.1);
    system.Multiply(x, ax);
    for (std::size_t k = 0; k < x.size(); ++k) energy += x[k] * (ax[k] - 2 * b[k]);

    const auto move = [&](const Voxel& voxel, const KIVMathPoint& p) {
        if (voxel.IsBounced()) return voxel.GetTransfo() * p;
        // Three components of rotation, then three of shift. The rotation is taken to first order,
        // which keeps the energy quadratic in the unknowns.
        const double* d = &x[6 * voxel.GetIndex()];
        return p + KIVMathVector(d[0], d[1], d[2]).Cross(p.AsVector()) + KIVMathVector(d[3], d[4], d[5]);
    };
    double expected = 0;
    for (const VoxelLink& link : links) {
        const double a = 2 * link.first->halfSize, c = 2 * link.second->halfSize;
        // Two voxels of edge 4 give 16 / 8 / 4096 = 1/2048.
        const double weight = std::pow(std::min(a, c), 2) / (a + c) / std::pow(a * c, 3);
        for (const Voxel* box : {link.first, link.second})
            for (int node = 0; node < 8; ++node) { // two Gauss points each way are exact
                // Child centres lie halfSize / 2 from the centre along each axis, so the factor 2
                // / sqrt(3) puts the nodes at halfSize / sqrt(3). Each node stands for an eighth
                // of the volume, halfSize cubed.
                const KIVMathPoint p = box->centre + (box->GetChildCentre(node) - box->centre) * (2 / std::sqrt(3.0));
                expected +=
                    weight * std::pow(box->halfSize, 3) * move(*link.first, p).SquareDistanceTo(move(*link.second, p));
            }
    }
    EXPECT_NEAR(energy / expected, 1, 1e-12);
}

TEST(VoxelVectorField, MergesCrowdedBrothersAndStopsWhenNoneAreLeft) {
    Voxels voxels({}, 100, 1); // eight of edge 4
    EXPECT_EQ(VoxelVectorField(voxels.all, 1).SparsifyVectorField(), 0);
    // Merging eight brothers into one takes 7 away. No brothers are left after that, so the count
    // stays at 7 even for an argument of 1000.
    EXPECT_EQ(VoxelVectorField(voxels.all, 1).SmoothVectorField(1000), 7);

    voxels.all[0]->UpdatePosition({}, {3, 0, 0});
    voxels.all[7]->UpdatePosition({}, {0, 1, 0});
    VoxelVectorField field(voxels.all, 1);
    EXPECT_EQ(field.SparsifyVectorField(), 7);
    const VoxelVectorField::Pair merged = field.GetPairs().at(0);
    EXPECT_EQ(merged.rest, KIVMathPoint(4, 4, 4));
    // The motions are averaged with their own lengths as weights: 3 and 1 weigh 3/4 and 1/4, which
    // gives 3 * 3/4 = 9/4 in x and 1 * 1/4 in y. The six voxels at rest weigh nothing.
    EXPECT_LT(merged.current.DistanceTo({4 + 9 / 4.0, 4 + 1 / 4.0, 4}), 1e-12);
}

} // namespace
