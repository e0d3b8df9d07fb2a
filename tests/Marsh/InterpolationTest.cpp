/*
 * Interpolates displacements given at scattered points and checks the resulting function at the
 * data, between them and against equivalent problems. A solver is loaded with pinpoint
 * constraints, may be given a symmetry plane, a metric or a frozen scale, and SolveTI then builds
 * the function that GetResult hands out. A pinpoint prescribes where a point goes, or a derivative
 * of that mapping, whereas the function returns displacements; the tests therefore add the
 * identity before comparing the two. Errors are mostly measured at a fixed set of points that are
 * not data, because meeting the data alone would not show that two functions agree.
 */
#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace support;

constexpr double kMerge = 1e-9;
const std::vector<KIVMathPoint> kElsewhere = RandomCube(40, 99);

Displacement RandomPolynomial(int degree) {
    return [degree](const KIVMathPoint& p) {
        // The generator restarts with every call, and the loops draw in a fixed order, so each
        // point sees the same coefficients.
        Random random(5);
        KIVMathVector sum;
        for (int i = 0; i <= degree; ++i)
            for (int j = 0; i + j <= degree; ++j)
                for (int k = 0; i + j + k <= degree; ++k)
                    sum += random.Vector() * std::pow(p.x, i) * std::pow(p.y, j) * std::pow(p.z, k);
        return sum;
    };
}

TEST(MarshInterpolation, MeetsItsDataAndReproducesPolynomialsBelowItsOrder) {
    const auto points = RandomCube(200);
    for (int order = 0; order <= 6; ++order) {
        SCOPED_TRACE(order);
        const auto solver = DirectSolver(Pinpoints(points, Ripples));
        ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
        EXPECT_LT(MaxError(solver->GetResult(), points, Ripples), 1e-9);
        EXPECT_GT(solver->GetEnergy(), 0);
        EXPECT_FALSE(solver->IsUnderConstrained());
        // Order 0 is held only to its data: the bound between the points and the reproduction of
        // polynomials begin at order 1.
        if (order == 0) continue;
        EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, Ripples), 0.05);

        // Init discards the earlier pinpoints; Load alone adds to them, and both sets would then
        // be imposed at the same points.
        solver->Init();
        solver->Load(Pinpoints(points, RandomPolynomial(order - 1)).Get());
        ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
        EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, RandomPolynomial(order - 1)), 1e-9);
    }
}

TEST(MarshInterpolation, MeetsValuesAndFirstDerivatives) {
    Random random(3);
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (const KIVMathPoint& p : RandomCube(15, 2, 100, 140)) {
        constraints.emplace_back(p, p + random.Vector());
        for (int axis = 0; axis < 3; ++axis)
            constraints.emplace_back(p, random.Vector(), axis == 0, axis == 1, axis == 2);
    }
    // -1 stands for a kernel object passed to the solver in place of an order.
    for (const int order : {2, 3, -1}) {
        SCOPED_TRACE(order);
        const auto solver = DirectSolver(Pinpoints(constraints));
        ASSERT_EQ(order > 0 ? solver->SolveTI(order, kMerge)
                            : solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.9, 1), 1, kMerge),
                  0);
        const auto moved = [&](const KIVMathPoint& p) { return p + ValueAt(solver->GetResult(), p); };
        for (const KIVMathMarshPinpointConstraint& constraint : constraints) {
            constexpr double kStep = 1e-5;
            const KIVMathPoint p = constraint.PntConverted();
            const KIVMathVector step = kStep * KIVMathVector(constraint.Idx(), constraint.Idy(), constraint.Idz());
            // A zero step marks a value constraint, which is compared directly. The others are
            // compared with a central difference of the moved position, which brings in the
            // derivative of the identity by itself.
            const KIVMathVector found =
                step == KIVMathVector() ? moved(p).AsVector() : (moved(p + step) - moved(p - step)) / (2 * kStep);
            EXPECT_LT((found - constraint.Value()).Norm(), 1e-4);
        }
    }
}

TEST(MarshInterpolation, MovesFewOrFlatPointsByTheirCommonTranslation) {
    const auto translation = [](const KIVMathPoint&) { return KIVMathVector(0.3, -0.2, 0.5); };
    const KIVMathPlane plane({0.2, 0.1, 0.4}, {1, 2, 3});
    for (const int count : {1, 2, 3, 50})
        for (const int order : {2, 3}) {
            SCOPED_TRACE(testing::Message() << count << " points, order " << order);
            std::vector<KIVMathPoint> points;
            // All points lie in one plane, where a linear polynomial is not determined across the
            // plane, even by 50 of them. The solver reports this but must still give the plain
            // translation away from the plane.
            for (const KIVMathPoint& p : RandomCube(count)) points.push_back(plane.EvalPoint(p.x, p.y));
            // The repeated point has the same displacement and must merge without disturbing the
            // result.
            points.push_back(points.front());
            const auto solver = DirectSolver(Pinpoints(points, translation));
            ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
            EXPECT_TRUE(solver->IsUnderConstrained());
            EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, translation), 1e-10);
        }
}

TEST(MarshInterpolation, FollowsAChangeOfUnitsAndOrigin) {
    const auto points = RandomCube(100);
    const auto reference = DirectSolver(Pinpoints(points, Ripples));
    for (const double factor : {1000.0, 1e-9, 1e9})
        for (const int order : {1, 3}) {
            const auto convert = [=](const KIVMathPoint& p) {
                return KIVMathPoint(factor * (p.AsVector() + KIVMathVector(7, -3, 20)));
            };
            std::vector<KIVMathMarshPinpointConstraint> constraints;
            // The target is converted as a whole, so the displacement grows by the factor alone
            // and the shift of origin drops out. That is why the result is only divided by the
            // factor below.
            for (const KIVMathPoint& p : points) constraints.emplace_back(convert(p), convert(p + Ripples(p)));
            const auto solver = DirectSolver(Pinpoints(constraints));
            // The tolerance stays the same in all units because it is relative to the size of the
            // cloud.
            ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
            ASSERT_EQ(reference->SolveTI(order, kMerge), 0);
            const auto convertedBack = [&](const KIVMathPoint& p) {
                return ValueAt(solver->GetResult(), convert(p)) / factor;
            };
            EXPECT_LT(MaxError(reference->GetResult(), kElsewhere, convertedBack), 1e-10) << factor << ' ' << order;
        }
}

TEST(MarshInterpolation, SparseAndDenseSystemsGiveTheSameFunction) {
    const auto points = FibonacciSphere(600);
    const KIVRef<KIVMathMarshExternFunction> kernel = CreateKIVMathMarshWedlandFunction(3, 0.4, 1);
    const std::unique_ptr<KIVMathMarshSolver> solvers[] = {DirectSolver(), DirectSolver(), DirectSolver()};
    // From level 9 on the solver takes the route that prints FreezeProfil and yields a condition
    // number; level 8 takes the other one. The first solver also serves as the reference for the
    // rest.
    const short levels[] = {15, 9, 8};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(levels[i]);
        TraceCapture trace;
        solvers[i]->SetLevel(levels[i]);
        solvers[i]->Load(Pinpoints(points, Ripples).Get());
        ASSERT_EQ(solvers[i]->SolveTI(kernel.Get(), 1, kMerge), 0);
        EXPECT_EQ(trace.Contains("FreezeProfil"), levels[i] >= 9);
        EXPECT_EQ(solvers[i]->GetCondNumberMinorant() > 0, levels[i] >= 9);
        EXPECT_LT(MaxError(solvers[i]->GetResult(), points, Ripples), 1e-12);
        EXPECT_LT(MaxError(solvers[i]->GetResult(), kElsewhere, solvers[0]->GetResult()), 1e-12);
        // The kernel has a finite reach and this point is beyond it for every centre, so the
        // result is exactly zero and not merely small.
        EXPECT_EQ(ValueAt(solvers[i]->GetResult(), {0, 0.5, 0}), KIVMathVector());
    }
}

TEST(MarshInterpolation, BasicSolverAgreesWithTheDirectOneAndItsCloneOutlivesIt) {
    const auto array = Pinpoints(RandomCube(80), Ripples);
    std::unique_ptr<KIVMathMarshBasicSolver> basic(KIVCreateMathMarshBasicSolver(nullptr));
    basic->Load(array.Get());
    ASSERT_EQ(basic->SolveTI(2, 0.001), 0);
    KIVMathMarshFunction* copy = nullptr;
    ASSERT_EQ(basic->GetResult()->Clone(copy, false), 0);
    const KIVRef<KIVMathMarshFunction> kept = copy;
    // The solver goes away before the copy is evaluated, so a clone that still leaned on the
    // solver's data would fail here.
    basic.reset();

    const auto direct = DirectSolver(array);
    ASSERT_EQ(direct->SolveTI(2, 0.001), 0);
    // Both solvers get the same array, order and tolerance, which leaves only rounding between
    // them.
    EXPECT_LT(MaxError(kept.Get(), kElsewhere, direct->GetResult()), 1e-13);
}

TEST(MarshInterpolation, MeetsHigherDerivatives) {
    Random random(4);
    std::vector<KIVMathMarshPinpointConstraint> constraints;
    for (const KIVMathPoint& p : RandomCube(12, 6, 0, 5)) {
        constraints.emplace_back(p, p + random.Vector());
        constraints.emplace_back(p, random.Vector(), 1, 0, 1);
        constraints.emplace_back(p, random.Vector(), 0, 3, 0);
    }
    for (const int order : {2, 5}) { // the first needs the multiquadric constant, the second does not
        const auto solver = DirectSolver(Pinpoints(constraints));
        ASSERT_EQ(solver->SolveTI(order, kMerge), 0);
        EXPECT_EQ(solver->GetMultiQuadC(), order == 2 ? 0.01 : 0);
        for (const KIVMathMarshPinpointConstraint& c : constraints) {
            // The displacement needs the point itself added when a position is prescribed. The
            // other constraints are of second and third order, where the derivatives of the
            // identity vanish.
            const KIVMathVector identity = c.Orders().Total() == 0 ? c.Pnt() : KIVMathVector();
            EXPECT_LT((identity + ValueAt(solver->GetResult(), c.PntConverted(), c.Orders()) - c.Value()).Norm(), 1e-8);
        }
    }
}

TEST(MarshInterpolation, DerivativesMatchDifferencesInEveryFrame) {
    const KIVMathTransformation shear({1, 0.3, 0, -0.2, 2, 0.1, 0.4, 0, 0.7}, {1, 2, 3});
    const KIVMathPlane plane({0, 0, -0.2}, {0.3, 0.2, 1});
    enum Frame { kPlain, kSheared, kSymmetric };
    for (const Frame frame : {kPlain, kSheared, kSymmetric})
        for (const int order : {-1, 0, 1, 2, 3, 6}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", order " << order);
            // The shear reaches the solver at creation, the symmetry plane after loading; a null
            // pointer stands for no transformation or no plane.
            const std::unique_ptr<KIVMathMarshSolver> solver(
                CreateKIVMathMarshSolver(nullptr, frame == kSheared ? &shear : nullptr));
            solver->Load(Pinpoints(RandomCube(70), Ripples).Get());
            solver->LoadSymPlane(frame == kSymmetric ? &plane : nullptr);
            ASSERT_EQ(order >= 0 ? solver->SolveTI(order, kMerge)
                                 : solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.8, 1), 1, kMerge),
                      0);
            const KIVMathMarshFunction* f = solver->GetResult();
            const KIVMathPoint p(0.41, 0.53, 0.47);
            // Each of these is differentiated once more along each axis, so the exact derivatives
            // are covered up to total order 4, each checked against differences of the order
            // below.
            for (const KIVMarshOrders orders : {KIVMarshOrders{}, {1, 0, 0}, {0, 1, 1}, {0, 0, 2}, {2, 1, 0}})
                for (const KIVMarshOrders axis : {KIVMarshOrders{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
                    constexpr double kStep = 1e-5;
                    const KIVMathVector step = kStep * KIVMathVector(axis.x, axis.y, axis.z);
                    const KIVMathVector expected =
                        (ValueAt(f, p + step, orders) - ValueAt(f, p - step, orders)) / (2 * kStep);
                    // The bound grows with the derivative, since the higher ones can be large, and
                    // keeps a floor of 1e-4 for those near zero.
                    EXPECT_LT((ValueAt(f, p, orders + axis) - expected).Norm(), 1e-4 * (1 + expected.Norm()));
                }
        }
}

TEST(MarshInterpolation, MergesNearPinpointsIntoTheFirstWithTheirMeanDisplacement) {
    // The farthest point is 10 from the centre, so a tolerance of 0.01 is a distance of 0.1.
    const std::vector<KIVMathPoint> points = {{-10, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0.09, 0, 0}, {0.15, 0, 0}};
    const auto solver = DirectSolver(Pinpoints(points, [](const KIVMathPoint& p) { return KIVMathVector(0, p.x, 0); }));
    ASSERT_EQ(solver->SolveTI(2, 0.01), 0);
    // The displacements 0 and 0.09 are averaged to 0.045 at the point that is kept.
    EXPECT_NEAR(ValueAt(solver->GetResult(), points[2]).y, 0.045, 1e-12);
    EXPECT_NEAR(ValueAt(solver->GetResult(), points[4]).y, 0.15, 1e-12);
    KIVListValKIVMathPoint merged;
    ASSERT_EQ(solver->GetConfusedCenter(merged), 0);
    EXPECT_EQ(merged, KIVListValKIVMathPoint{points[3]});
    EXPECT_DOUBLE_EQ(solver->GetConfusion(), 0.1);
    EXPECT_DOUBLE_EQ(solver->GetRadiusMax(), 10);
}

TEST(MarshInterpolation, AMetricOrATransformationMeasuresBetweenMappedPoints) {
    const KIVMath3x3Matrix map(2, 0.5, 0, 0, 1, -0.3, 0.2, 0, 0.25);
    const KIVMathTransformation transformation(map, {5, 0, -1});
    const auto points = RandomCube(60);
    std::vector<KIVMathMarshPinpointConstraint> mapped;
    // Only the positions are mapped; the displacement stays that of the original point, because a
    // metric changes how distances are measured and not what is interpolated.
    for (const KIVMathPoint& p : points) mapped.emplace_back(transformation * p, transformation * p + Ripples(p));
    const auto reference = DirectSolver(Pinpoints(mapped));
    ASSERT_EQ(reference->SolveTI(3, kMerge), 0);

    for (const bool byMetric : {false, true}) {
        const std::unique_ptr<KIVMathMarshSolver> solver(
            CreateKIVMathMarshSolver(nullptr, byMetric ? nullptr : &transformation));
        ASSERT_TRUE(solver->IsAKindOf("KIVMathMarshSolverPriv"));
        if (byMetric)
            static_cast<KIVMathMarshSolverPriv&>(*solver).SetMetric(new KIVMathMarshMetric(map.Transposed() * map));
        solver->Load(Pinpoints(points, Ripples).Get());
        ASSERT_EQ(solver->SolveTI(3, kMerge), 0);
        const auto expected = [&](const KIVMathPoint& p) {
            return ValueAt(reference->GetResult(), transformation * p);
        };
        EXPECT_LT(MaxError(solver->GetResult(), kElsewhere, expected), 1e-10);

        const auto centres = dynamic_cast<const KIVMathMarshFunctionImp&>(*solver->GetFunction()).CopyCenters();
        // The centres are handed back in the caller's coordinates and in the order of loading, not
        // as mapped points.
        EXPECT_LT(centres.at(17).DistanceTo(points[17]), 1e-13);
    }
}

class Gaussian : public KIVMathMarshExternFunction {
public:
    int GetOrder() const override { return 0; }
    void EvaluateRadial(double squaredRadius, int highest, double* values) const override {
        // Entry n is the operator (1/r) d/dr applied n times to exp(-r^2). Each pass multiplies by
        // -2, so with s = r^2 the entries are exp(-s), -2 exp(-s), 4 exp(-s) and so on.
        for (int n = 0; n <= highest; ++n) values[n] = std::pow(-2, n) * std::exp(-squaredRadius);
    }
};

TEST(MarshInterpolation, ACallersKernelSeesLengthsTimesTheFrozenScale) {
    // The second pinpoint is out of the first one's reach, so near that F is the kernel itself.
    const KIVMathPoint centre(1, 2, 3), far(100, 0, 0);
    const auto solver = DirectSolver(Pinpoints({{centre, centre + KIVMathVector(0, 5, 0)}, {far, far}}));
    solver->FreezeScale({7, 7, 7}, 0.25);
    ASSERT_EQ(solver->SolveTI(new Gaussian, 6, kMerge), 0);
    // The frozen scale 0.25 times the kernel scale 6 gives 1.5. The offset 0.4 then reaches the
    // kernel as 0.6, whose square is the 0.36 below.
    EXPECT_EQ(solver->GetFunction()->GetScale(), 1.5);
    EXPECT_NEAR(ValueAt(solver->GetResult(), centre + KIVMathVector(0.4, 0, 0)).y, 5 * std::exp(-0.36), 1e-13);
    // A kernel class defined by the caller keeps the solver from being streamed.
    EXPECT_FALSE(solver->IsStreamable());
}

TEST(MarshInterpolation, MergesOnlyWithinTheToleranceOrTheRoundingOfTheCloudAtAnyKernelScale) {
    // A pinpoint beside the first corner of the unit cube asks for a unit more. The farthest corners are R from the
    // centre; points within 1e-12 R differ by rounding alone, whatever the kernel's scale, and a scale above 1 keeps
    // a floor of 1e-12 in its own units.
    constexpr double kSuccess = 1e-3; // of the largest target: the solver's test of success
    // Half the diagonal of the unit cube, the R of the table.
    const double radius = std::sqrt(0.75);
    const auto ramp = [](const KIVMathPoint& p) { return KIVMathVector(0.1 * (p.x + 2 * p.y + 4 * p.z), 0, 0); };
    const KIVMathVector beyondRamp(1, 0, 0);
    std::vector<KIVMathPoint> corners;
    // The three bits of i are the coordinates, so corner 0 is the origin.
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);

    const struct {
        double kernelScale, separation, tolerance;
        double mergeDistance; ///< in units of R
        bool solves;          ///< else it may also return 100
    } rows[] = {
        {1e-8, 5e-5, 0, 1e-12, true}, {1e-8, 1e-13, 0, 1e-12, true},  {1e-8, 5e-5, 1e-12, 1e-4, true},
        {1e-2, 5e-5, 0, 1e-12, true}, {1e-2, 1e-12, 0, 1e-12, false}, {1, 5e-5, 0, 1e-12, true},
        {1, 1e-6, 0, 1e-12, false},   {1, 1e-12, 0, 1e-12, false},    {1, 1e-13, 0, 1e-12, true},
        {100, 5e-5, 0, 1e-14, true},  {100, 1e-13, 0, 1e-14, false},  {100, 5e-15, 0, 1e-14, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << row.kernelScale << ", separation " << row.separation
                                        << ", tolerance " << row.tolerance);
        const KIVMathPoint beside(row.separation, 0, 0);
        const auto solver = DirectSolver(Pinpoints(corners, ramp));
        // This Load adds the ninth pinpoint to the eight corners loaded at creation.
        solver->Load(Pinpoints({{beside, beside + ramp(beside) + beyondRamp}}).Get());
        const int code = solver->SolveTI(new Cubic, row.kernelScale, row.tolerance);
        const bool merges = row.separation <= row.mergeDistance * radius;
        // Pinpoints that are nearly equal but stay separate make the system close to singular, so
        // those rows may end in 100; no other code is accepted.
        ASSERT_TRUE(code == 0 || (code == 100 && !row.solves)) << code;
        if (code != 0) continue;

        KIVListValKIVMathPoint merged;
        ASSERT_EQ(solver->GetConfusedCenter(merged), 0);
        EXPECT_EQ(merged, merges ? KIVListValKIVMathPoint{beside} : KIVListValKIVMathPoint{});
        EXPECT_NEAR(solver->GetConfusion(), row.mergeDistance * radius, 1e-9 * row.mergeDistance * radius);
        const KIVMathMarshFunction* f = solver->GetResult();
        if (merges) {
            for (const KIVMathPoint& p : {corners[0], beside})
                EXPECT_LT((ValueAt(f, p) - beyondRamp / 2).Norm(), kSuccess); // the mean of the two
        } else {
            EXPECT_LT(MaxError(f, corners, ramp), kSuccess);
            EXPECT_LT((ValueAt(f, beside) - ramp(beside) - beyondRamp).Norm(), kSuccess);
        }
    }
}

TEST(MarshInterpolation, ASymmetryPlaneActsAsMirroredData) {
    for (const KIVMathVector normal : {KIVMathVector(1, -2, 0.5), KIVMathVector(0, 0, -1)})
        for (const int order : {-1, 0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "normal z " << normal.z << ", order " << order);
            const KIVMathPlane plane({0.5, 0.4, 0.3}, normal);
            // Points are reflected through their projection on the plane. Displacements are
            // directions and are reflected without the plane's position, which is why there are
            // two functions.
            const auto mirrorPoint = [&](const KIVMathPoint& p) { return p + 2 * (plane.Project(p) - p); };
            const auto mirror = [&](const KIVMathVector& v) {
                return v - 2 * v.Dot(normal) / normal.SquareNorm() * normal;
            };

            std::vector<KIVMathMarshPinpointConstraint> half, whole;
            for (const KIVMathPoint& p : RandomCube(40)) {
                half.emplace_back(p, p + Ripples(p));
                whole.emplace_back(mirrorPoint(p), mirrorPoint(p) + mirror(Ripples(p)));
            }
            // The half now also holds the mirror image of its first point, which coincides with
            // what the plane implies and must not be counted as contradictory data.
            half.push_back(whole.front());
            const KIVMathPoint onPlane = plane.EvalPoint(0.1, 0.2);
            // A point on the plane is its own image, so its displacement must lie in the plane to
            // agree with the symmetry.
            half.emplace_back(onPlane, onPlane + 0.1 * plane.GetFirstDirection());
            // These derivatives run along z and are their own mirrored kind only when the plane is
            // perpendicular to z.
            if (normal.x == 0) {
                half.emplace_back(onPlane, KIVMathVector(0, 0, 1.3), 0, 0, 1);
                half.emplace_back(KIVMathPoint(0.2, 0.2, 0.1), KIVMathVector(0.1, 0.2, 1.3), 0, 0, 1);
                // The image of z = 0.1 in the plane z = 0.3 is z = 0.5. Under the reflection the z
                // derivative changes sign in x and y but keeps its z component, which is also why
                // the constraint on the plane has zeros there.
                whole.emplace_back(KIVMathPoint(0.2, 0.2, 0.5), KIVMathVector(-0.1, -0.2, 1.3), 0, 0, 1);
            }
            whole.insert(whole.end(), half.begin(), half.end());

            const auto symmetric = DirectSolver(Pinpoints(half)), reference = DirectSolver(Pinpoints(whole));
            symmetric->LoadSymPlane(&plane);
            for (KIVMathMarshSolver* solver : {symmetric.get(), reference.get()}) {
                // Half the cloud has another centre and size than the whole, so both solvers get
                // the same centre and scale; otherwise their kernels would differ.
                solver->FreezeScale(plane.GetOrigin(), 1);
                ASSERT_EQ(order >= 0 ? solver->SolveTI(order, kMerge)
                                     : solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.5, 1), 1, kMerge),
                          0);
            }
            const KIVMathMarshFunction* f = symmetric->GetResult();
            EXPECT_FALSE(symmetric->IsUnderConstrained());
            EXPECT_LT(MaxError(f, kElsewhere, reference->GetResult()), 1e-9);
            EXPECT_LT(
                MaxError(f, kElsewhere, [&](const KIVMathPoint& p) { return mirror(ValueAt(f, mirrorPoint(p))); }),
                1e-10);
        }
}

} // namespace
