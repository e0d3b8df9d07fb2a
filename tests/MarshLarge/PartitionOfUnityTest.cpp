#include "HermiteData.h"
#include "KIVMathDebugFactory.h"
#include "KIVPUMMarshGeometry.h"
#include "MarshProblems.h"
#include "MultipoleProblems.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using Solver = std::unique_ptr<KIVMathMarshSolver>;

Solver PartitionSolver(const PinpointArray& array, const KIVMathMarshPUMOption* option = nullptr) {
    Solver solver(CreateKIVMathMarshSolverPUM(nullptr, option));
    solver->Load(array.Get());
    return solver;
}

KIVMathVector Waves(const KIVMathPoint& p) {
    const auto f = [](double x, double y, double z) { return std::sin(3 * x) * std::cos(2 * y) + z * z; };
    return {f(p.x, p.y, p.z), f(p.y, p.z, p.x), f(p.z, p.x, p.y)};
}

KIVMathVector Affine(const KIVMathPoint& p) {
    return {1 + p.x - 2 * p.y, 0.5 * p.z - p.x, 3 + p.y};
}

KIVMathVector Still(const KIVMathPoint& /*p*/) {
    return {};
}

template <class Map>
Points Mapped(Points points, Map map) {
    for (KIVMathPoint& point : points) point = map(point);
    return points;
}

/// One linear constraint: both members are off by the same vector.
KIVRef<KIVIMathMarshLXYZCArray> Difference(const KIVMathMarshPinpointConstraint& a,
                                           const KIVMathMarshPinpointConstraint& b) {
    KIVMathMxNFullMatrix matrix(1, 2, 1.0);
    matrix.SetCoef(0, 0, -1.0);
    const auto array = KIVRef<KIVIMathMarshLXYZCArray>::Adopt(CreateMarshLXYZCArray(1));
    array->SetConstraint(0, Pinpoints({a, b}).Detach(), matrix);
    return array;
}

TEST(PartitionOfUnity, InterpolatesAndOutlivesItsSolver) {
    const Points points = RandomCube(5000), inside = RandomCube(500, 2, 0.1, 0.9);
    Solver solver = PartitionSolver(Pinpoints(points, Waves));
    ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
    EXPECT_TRUE(solver->IsDone());
    EXPECT_LT(MaxError(solver->GetResult(), points, Waves), 1e-7);
    EXPECT_LT(MaxError(solver->GetResult(), inside, Waves), 2e-2);
    EXPECT_LT(solver->GetResidu(), 1e-9);
    EXPECT_GT(solver->GetEnergy(), 0);
    EXPECT_GT(solver->GetCondNumberMinorant(), 1);

    KIVMathMarshFunction* copy = nullptr;
    ASSERT_EQ(solver->GetResult()->Clone(copy, 0), 0);
    const KIVRef<KIVMathMarshFunction> clone = copy;
    const KIVMathVector before = ValueAt(solver->GetResult(), inside[0]);
    solver.reset();
    EXPECT_EQ(ValueAt(copy, inside[0]), before);
}

TEST(PartitionOfUnity, ReproducesAffineDataEverywhere) {
    const Solver solver = PartitionSolver(Pinpoints(RandomCube(2000), Affine));
    ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
    EXPECT_LT(MaxError(solver->GetResult(), RandomCube(2000, 2, -0.5, 1.5), Affine), 1e-7);
    EXPECT_LT(MaxError(solver->GetResult(), RandomCube(100, 3, -50, 50), Affine), 1e-7);
}

TEST(PartitionOfUnity, DerivativesMatchCentralDifferencesAlsoOnTheRim) {
    constexpr double kStep = 1e-6;
    for (const bool complement : {true, false}) {
        KIVMathMarshPUMOption option;
        option.SetComplementSpace(complement);
        const Solver solver = PartitionSolver(Pinpoints(RandomCube(1500), Waves), &option);
        ASSERT_EQ(solver->SolveTI(complement ? 2 : 3, 1e-9), 0);
        const KIVMathMarshFunction* f = solver->GetResult();
        double worst = 0;
        for (const KIVMathPoint& p : RandomCube(200, 2, -0.6, 1.6))
            for (const KIVMarshOrders& lower : {KIVMarshOrders{}, {1, 0, 0}, {0, 0, 1}})
                for (int axis = 0; axis < 3; ++axis) {
                    KIVMathVector h;
                    h[axis] = kStep;
                    KIVMarshOrders higher = lower;
                    ++higher[axis];
                    const KIVMathVector exact = ValueAt(f, p, higher);
                    const KIVMathVector slope = (ValueAt(f, p + h, lower) - ValueAt(f, p - h, lower)) / (2 * kStep);
                    worst = Worst(worst, (exact - slope).Norm() / std::max(1.0, lower.Total() * exact.Norm()));
                }
        EXPECT_LT(worst, 1e-5) << complement;
    }
}

/// A pre-function: a direct fit of a few points, null if that fails.
KIVRef<KIVMathMarshFunction> CoarseFit() {
    const Solver coarse = DirectSolver(Pinpoints(RandomCube(20, 7), Waves));
    KIVMathMarshFunction* copy = nullptr;
    if (coarse->SolveTI(2, 1e-9) == 0) coarse->GetResult()->Clone(copy, 0);
    return copy;
}

struct Layout {
    const char* name;
    Points points;
    int highestOrder = 3; ///< above it, the direct solver finds the system singular too
};

std::vector<Layout> AwkwardLayouts() {
    const Points cube = RandomCube(1200);
    Points repeated(300, KIVMathPoint(0.5, 0.5, 0.5)), stray = RandomCube(3000, 1, 0, 1e-3);
    repeated.insert(repeated.end(), cube.begin(), cube.end());
    stray.insert(stray.end(), {{1, 1, 1}, {-1, -1, -1}});
    return {
        {"sphere", FibonacciSphere(1200)},
        {"plane", Mapped(cube, [](auto p) { return KIVMathPoint(p.x, p.y, 0.25); })},
        {"tilted plane", Mapped(cube, [](auto p) { return KIVMathPoint(p.x, p.y, p.x - p.y); })},
        {"line", Mapped(cube, [](auto p) { return KIVMathPoint(0, p.y, 0); })},
        {"lattice",
         Mapped(cube,
                [](auto p) { return KIVMathPoint(std::round(3 * p.x), std::round(9 * p.y), std::round(9 * p.z)); })},
        {"clusters", Clusters(1500)},
        {"repeated point", repeated},
        {"stray points", stray, 2},
        {"one place", Points(300, KIVMathPoint(1, 2, 3))},
    };
}

TEST(PartitionOfUnity, BlendMeetingATargetLeavesWhatTheWeightsAdd) {
    // F^(a) = sum of w_k f_k^(a) + terms in the derivatives of the weights; meeting t, the domains' f_k^(a) become t.
    const auto geometry = CreateKIVPUMMarshGeometry(50, 0.3, RandomCube(400), {}, true, 1, KIVdoubleMax);
    const Points sample = RandomCube(30, 8);
    std::vector<Solver> fits;
    for (const int id : geometry->problemsId()) {
        const double stretch = 1 + 0.1 * id; // so that the functions disagree
        fits.push_back(DirectSolver(Pinpoints(sample, [=](const KIVMathPoint& p) { return stretch * Waves(p); })));
        ASSERT_EQ(fits.back()->SolveTI(3, 1e-9), 0);
        geometry->setSubFunction(id, fits.back()->GetFunction());
    }
    const KIVMathVector target(0.3, -1, 2);
    for (const KIVMarshOrders& orders : {KIVMarshOrders{1, 0, 0}, {0, 1, 1}, {0, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << orders.x << orders.y << orders.z);
        double worst = 0;
        for (const KIVMathPoint& p : RandomCube(200, 5, -0.2, 1.2)) {
            KIVMathVector blended, met, local;
            ASSERT_EQ(geometry->Blend(p, orders, blended), 0);
            const KIVPUMMarshGeometry::Meeting meeting{orders, target};
            ASSERT_EQ(geometry->BlendMeeting(p, {&meeting, 1}, {&met, 1}), 0);
            KIVMathVector expected;
            for (const int id : geometry->ProblemsContaining(p)) {
                ASSERT_EQ(geometry->EvaluateSubFunctionDeriv(id, p, orders, local), 0);
                expected += geometry->EvaluateSubWeight(id, p) * (local - target);
            }
            worst = Worst(worst, (blended - met - expected).Norm() / (1 + blended.Norm()));
        }
        EXPECT_LT(worst, 1e-12);
    }
}

TEST(PartitionOfUnity, InterpolatesAwkwardLayouts) {
    for (const auto& [name, points, highestOrder] : AwkwardLayouts())
        for (int order = 2; order <= highestOrder; ++order) {
            SCOPED_TRACE(testing::Message() << name << ", order " << order);
            const Solver solver = PartitionSolver(Pinpoints(points, Ripples));
            ASSERT_EQ(solver->SolveTI(order, 1e-9), 0);
            EXPECT_LT(MaxError(solver->GetResult(), points, Ripples), 1e-7);
        }
}

TEST(PartitionOfUnity, WeightsSumToOneAndProblemsStaySmall) {
    for (const auto& [name, points, highestOrder] : AwkwardLayouts()) {
        SCOPED_TRACE(name);
        const auto geometry = CreateKIVPUMMarshGeometry(50, 0.3, points, {}, true, 1, KIVdoubleMax);
        double worst = 0;
        for (const KIVMathPoint& p : RandomCube(100, 5, -1.5, 2)) {
            double sum = 0;
            for (const int id : geometry->problemsId()) sum += geometry->EvaluateSubWeight(id, p);
            worst = Worst(worst, std::abs(sum - 1));
        }
        EXPECT_LT(worst, 1e-14);

        KIVMathMarshLoads loads;
        loads.pinpoints = {Pinpoints(points, Still)};
        const auto shares = geometry->getConstraintsRepartition(loads).pinpoints;
        for (int id = 0; id < std::ssize(shares); ++id) {
            EXPECT_LT(shares[id].size(), 700u);
            EXPECT_GE(shares[id].size(), id == geometry->idComplement() ? 1u : 20u);
        }
    }
}

TEST(PartitionOfUnity, IsTheSameAtAnyScale) {
    const Points points = RandomCube(600), probes = RandomCube(100, 2, -0.5, 1.5);
    const Solver unit = PartitionSolver(Pinpoints(points, Ripples));
    ASSERT_EQ(unit->SolveTI(2, 1e-9), 0);
    for (const double factor : {0x1p-30, 0x1p30}) {
        const auto scaled = [](const KIVMathPoint& p, double by) { return KIVMathPoint(by * p.AsVector()); };
        const Solver solver =
            PartitionSolver(Pinpoints(Mapped(points, [&](auto p) { return scaled(p, factor); }),
                                      [&](auto p) { return factor * Ripples(scaled(p, 1 / factor)); }));
        ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
        const auto back = [&](const KIVMathPoint& p) {
            return ValueAt(solver->GetResult(), scaled(p, factor)) / factor;
        };
        EXPECT_LT(MaxError(unit->GetResult(), probes, back), 1e-9) << factor;
    }
}

TEST(PartitionOfUnity, MeetsLinearConstraintsAcrossDomains) {
    const Points points = RandomCube(1500);
    const KIVRef<KIVMathMarshFunction> known = CoarseFit();
    ASSERT_TRUE(known);

    const KIVMathPoint a(0.1, 0.2, 0.1), b(0.9, 0.8, 0.7), c(0.2, 0.9, 0.5), d(0.8, 0.1, 0.4), free(0.5, 0.5, 0.9);
    const KIVMathVector step(0.1, -0.2, 0.3), weights[] = {{1, 2, 0}, {0, -1, 1}};
    const auto pair = Difference({a, a}, {b, b + step});
    const auto pinnedPair = Difference({points[0], points[0]}, {free, free + step});
    const auto scalar = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
    scalar->SetConstraint(0, Pinpoints({{c, c + step}, {d, d}}).Detach(), weights, 1);

    for (const bool withPreFunction : {false, true})
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pre-function " << withPreFunction << ", compact " << compact);
            const Solver solver = PartitionSolver(Pinpoints(points, Waves));
            solver->Load(pair.Get());
            solver->Load(pinnedPair.Get());
            solver->Load(scalar.Get());
            if (withPreFunction) solver->SetPreFunc(known.Get());
            EXPECT_EQ(solver->NumberOfPunctualLoad(), 1506);
            EXPECT_TRUE(solver->IsContainLSC());
            ASSERT_EQ(compact ? solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.5, 1), 1, 1e-9)
                              : solver->SolveTI(2, 1e-9),
                      0);

            const auto total = [&](const KIVMathPoint& p) {
                return ValueAt(solver->GetResult(), p) + (withPreFunction ? ValueAt(known.Get(), p) : KIVMathVector());
            };
            EXPECT_LT((total(b) - total(a) - step).Norm(), 1e-6);
            EXPECT_LT((total(free) - total(points[0]) - step).Norm(), 1e-6);
            EXPECT_NEAR(weights[0].Dot(total(c) - step) + weights[1].Dot(total(d)), 0, 1e-6);
            double worst = 0;
            for (const KIVMathPoint& p : points) worst = Worst(worst, (total(p) - Waves(p)).Norm());
            EXPECT_LT(worst, 1e-7);
            EXPECT_EQ(pair->GetMembers(0)->GetConstraint(0)->Value(), a.AsVector());
            EXPECT_EQ(scalar->GetMembers(0)->GetConstraint(1)->Value(), d.AsVector());
        }
}

TEST(PartitionOfUnity, MeetsSlopesWhereTheValueIsPinnedToo) {
    const Points points = RandomCube(400);
    const KIVMathVector slope(0.3, 0, -0.2), unit(0, 1, 0), dz(0, 0, 1);
    std::vector<KIVMathMarshPinpointConstraint> slopes;
    for (const KIVMathPoint& p : points) slopes.emplace_back(p, unit + slope, 0, 1, 0);
    const KIVMathPoint &a = points[0], &b = points[1];
    const auto between = Difference({a, dz, 0, 0, 1}, {b, dz + slope, 0, 0, 1});
    const KIVRef<KIVMathMarshFunction> known = CoarseFit();
    ASSERT_TRUE(known);

    for (const bool withPreFunction : {false, true}) {
        SCOPED_TRACE(withPreFunction);
        const Solver solver = PartitionSolver(Pinpoints(points, Ripples));
        solver->Load(Pinpoints(slopes).Get());
        solver->Load(between.Get());
        if (withPreFunction) solver->SetPreFunc(known.Get());
        ASSERT_EQ(solver->SolveTI(3, 1e-9), 0);
        const auto total = [&](const KIVMathPoint& p, const KIVMarshOrders& orders) {
            return ValueAt(solver->GetResult(), p, orders) +
                   (withPreFunction ? ValueAt(known.Get(), p, orders) : KIVMathVector());
        };
        double worst = 0;
        for (const KIVMathPoint& p : points) worst = Worst(worst, (total(p, {0, 1, 0}) - slope).Norm());
        EXPECT_LT(worst, 1e-7);
        EXPECT_LT((total(b, {0, 0, 1}) - total(a, {0, 0, 1}) - slope).Norm(), 1e-7);
    }
}

TEST(PartitionOfUnity, SolvesHermiteDataOfAScan) {
    // Where the value is pinned, the weights' derivatives carry nothing, however well or ill the local solves meet the
    // slopes. Twins within the merge distance are folded: their slopes are met in their mean, and neither alone.
    const std::vector<Oriented> scan = BumpySphere(600, 1e-9), plain = BumpySphere(600);
    const KIVRef<KIVMathMarshFunction> known = CoarseFit();
    ASSERT_TRUE(known);
    for (const bool pinned : {true, false})
        for (const int order : {2, 3})
            for (const bool withPreFunction : {false, true}) {
                SCOPED_TRACE(testing::Message() << (pinned ? "three slopes" : "the normal slope") << ", order " << order
                                                << ", pre-function " << withPreFunction);
                const std::vector<Oriented>& points = pinned ? scan : plain;
                const Solver solver = PartitionSolver(pinned ? HermitePinpoints(points) : HermiteValues(points));
                if (!pinned) solver->Load(NormalSlopes(points).Get());
                if (withPreFunction) solver->SetPreFunc(known.Get());
                ASSERT_EQ(solver->SolveTI(order, 1e-6), 0);
                const auto total = [&](const KIVMathPoint& p, const KIVMarshOrders& orders) {
                    return ValueAt(solver->GetResult(), p, orders) +
                           (withPreFunction ? ValueAt(known.Get(), p, orders) : KIVMathVector());
                };
                double values = 0, slopes = 0;
                for (int i = 0; i < std::ssize(points); ++i) {
                    if (pinned && i % 10 == 1) continue; // a twin: its values are met at the first point
                    values = Worst(values, total(points[i].point, {}).Norm());
                    const KIVMathVector gradient(total(points[i].point, {1, 0, 0}).x,
                                                 total(points[i].point, {0, 1, 0}).x,
                                                 total(points[i].point, {0, 0, 1}).x);
                    if (!pinned) {
                        slopes = Worst(slopes, std::abs(gradient.Dot(points[i].normal) - 1));
                    } else if (i % 10 == 0) { // with its twin, which comes next
                        slopes = Worst(slopes, (gradient - (points[i].normal + points[i + 1].normal) / 2).Norm());
                    } else {
                        slopes = Worst(slopes, (gradient - points[i].normal).Norm());
                    }
                }
                EXPECT_LT(values, 1e-8); // the twins, and so the mean of their values, differ by 1e-9 x the slope
                EXPECT_LT(slopes, 1e-7);
            }
}

TEST(PartitionOfUnity, SolvesHermiteDataWhoseValuesLieBesideTheSlopes) {
    // A value pinned near its slope's point, as a rescan or single precision leaves it, lets the local fits differ a
    // little there, and the weights carry that into the blend, which is held to the direct solver's test of success,
    // 1e-3 of the largest target near the point. A value a sample spacing away pins little of the slope.
    const std::vector<Oriented> points = BumpySphere(600); // of radius about 1
    using Codes = std::array<std::array<int, 3>, 2>; // for the three slopes, then the normal one, at orders 1 to 3
    constexpr Codes kAll{}, kNone{{{100, 100, 100}, {100, 100, 100}}};
    const struct {
        const char* name;
        Sites sites;
        Codes codes;
    } rows[] = {
        {"1e-9 apart", SitesApart(points, 1e-9), kAll},
        {"1e-6 apart", SitesApart(points, 1e-6), kAll},
        {"1e-4 apart", SitesApart(points, 1e-4), kAll},
        {"1e-3 apart", SitesApart(points, 1e-3), kAll},
        {"in single precision", SitesInSinglePrecision(points), kAll},
        // A sample spacing away, the value pins little of the slope and the blend misses it, except the three slopes
        // at order 3.
        {"1e-2 apart", SitesApart(points, 1e-2), Codes{{{100, 100, 0}, {100, 100, 100}}}},
        // Values at other points pin none of the slopes.
        {"at other points",
         [] {
             Sites others;
             for (const auto& [point, normal] : BumpySphere(600, 0, 4)) others.push_back(point);
             return others;
         }(),
         kNone},
    };
    for (const auto& [name, sites, codes] : rows)
        for (const bool pinned : {true, false})
            for (int order = 1; order <= 3; ++order) {
                SCOPED_TRACE(testing::Message()
                             << name << (pinned ? ", three slopes" : ", the normal slope") << ", order " << order);
                const Solver solver =
                    PartitionSolver(pinned ? HermitePinpoints(points, sites) : HermiteValues(points, sites));
                if (!pinned) solver->Load(NormalSlopes(points).Get());
                const int solved = solver->SolveTI(order, 1e-9);
                EXPECT_EQ(solved, codes[pinned ? 0 : 1][order - 1]);
                if (solved != 0) {
                    EXPECT_EQ(solver->GetResult(), nullptr);
                    continue;
                }
                const KIVMathMarshFunction* f = solver->GetResult();
                double values = 0, slopes = 0;
                for (int i = 0; i < std::ssize(points); ++i) {
                    values = Worst(values, ValueAt(f, sites[i]).Norm());
                    const auto& [point, normal] = points[i];
                    const KIVMathVector gradient(ValueAt(f, point, {1, 0, 0}).x, ValueAt(f, point, {0, 1, 0}).x,
                                                 ValueAt(f, point, {0, 0, 1}).x);
                    slopes = Worst(slopes, pinned ? (gradient - normal).Norm() : std::abs(gradient.Dot(normal) - 1));
                }
                EXPECT_LT(values, 1e-8);
                EXPECT_LT(slopes, 1e-3);
            }

    // As near, but the smaller domains of a denser cloud turn faster, and the weights add more than the test allows.
    const std::vector<Oriented> dense = BumpySphere(5000);
    const Sites sites = SitesApart(dense, 2.5e-3);
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned ? "a denser cloud, three slopes" : "a denser cloud, the normal slope");
        const Solver solver = PartitionSolver(pinned ? HermitePinpoints(dense, sites) : HermiteValues(dense, sites));
        if (!pinned) solver->Load(NormalSlopes(dense).Get());
        EXPECT_EQ(solver->SolveTI(2, 1e-9), 100);
    }
}

TEST(PartitionOfUnity, MeetsFoldedSlopesInTheirMean) {
    // Two slopes within the merge distance become one, of their mean, as in the direct solver. Where no value is
    // pinned, the blend meets them only as well as the local solves agree: exactly, on affine data.
    const Points points = RandomCube(400);
    const KIVMathPoint p(0.5, 0.5, 0.5);
    const KIVMathVector step(0.05, 0, 0);
    const struct {
        const char* name;
        double apart;
        bool valueThere;
    } cases[] = {{"at one point", 0, true}, {"1e-9 apart", 1e-9, true}, {"no value there", 1e-9, false}};
    for (const auto& [name, apart, valueThere] : cases)
        for (const bool partition : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (partition ? ", partition" : ", direct"));
            std::vector<KIVMathMarshPinpointConstraint> constraints;
            const Displacement data = valueThere ? Displacement(Waves) : Displacement(Affine);
            for (const KIVMathPoint& q : points) constraints.emplace_back(q, q + data(q));
            if (valueThere) constraints.emplace_back(p, p + data(p));
            // The mean is the affine slope; with pinned values, any slope goes.
            const KIVMathVector mean = KIVMathVector(1, 0, 0) + Affine({1, 0, 0}) - Affine({});
            constraints.emplace_back(p, mean - step, 1, 0, 0);
            constraints.emplace_back(p + KIVMathVector(apart, 0, 0), mean + step, 1, 0, 0);
            const Solver solver =
                partition ? PartitionSolver(Pinpoints(constraints)) : DirectSolver(Pinpoints(constraints));
            ASSERT_EQ(solver->SolveTI(2, 1e-6), 0);
            EXPECT_LT((ValueAt(solver->GetResult(), p, {1, 0, 0}) + KIVMathVector(1, 0, 0) - mean).Norm(), 1e-6);
        }
}

/// Data of a field carried in x: pinpoints, and the normal slopes of some points as linear constraints.
struct FieldData {
    std::vector<KIVMathMarshPinpointConstraint> pins;
    std::vector<Oriented> normals;
};

/// The direct solver's test of success over a whole cloud: for order k, 1e-3 of the largest over the orders j of
/// R^(j - k) times the largest target of order j, the values counted from their mean, and a rounding floor of 1e-12 of
/// the sizes, the largest value over R^k among them. Any part of the cloud allows at most this, a value being at most
/// twice as far from the mean of a part as from the whole cloud's.
class WholeCloudTest {
public:
    explicit WholeCloudTest(std::span<const KIVMathMarshPinpointConstraint> pins) {
        KIVMathBox box;
        for (const auto& pin : pins) box.AddInside(pin.PntConverted());
        for (const auto& pin : pins) _r = std::max(_r, pin.PntConverted().DistanceTo(box.GetCenter()));
        KIVMathVector mean;
        int values = 0;
        for (const auto& pin : pins)
            if (pin.Orders().Total() == 0) {
                mean += pin.Value() - pin.IdentityValue();
                ++values;
            }
        if (values > 0) mean /= values;
        for (const auto& pin : pins) {
            const KIVMathVector target = pin.Value() - pin.IdentityValue();
            double& slot = _largest[pin.Orders().Total()];
            slot = std::max(slot, pin.Orders().Total() == 0 ? 2 * (target - mean).Norm() : target.Norm());
            if (pin.Orders().Total() == 0) _largestValue = std::max(_largestValue, target.Norm());
        }
    }

    /// What a term of order k may miss by, with the share of rounding.
    double operator()(int k, const KIVMathVector& reached, const KIVMathVector& target) const {
        double largest = 0;
        for (int j = 0; j < std::ssize(_largest); ++j) largest = std::max(largest, std::pow(_r, j - k) * _largest[j]);
        return 1e-3 * largest +
               1e-12 * (reached.Norm() + target.Norm() + std::pow(_r, 1 - k) + std::pow(_r, -k) * _largestValue);
    }

    double R() const { return _r; }

private:
    double _r = 0;
    std::array<double, 10> _largest{};
    double _largestValue = 0;
};

/// The gradient of the field carried in x.
KIVMathVector Gradient(const KIVMathMarshFunction* f, const KIVMathPoint& p) {
    return {ValueAt(f, p, {1, 0, 0}).x, ValueAt(f, p, {0, 1, 0}).x, ValueAt(f, p, {0, 0, 1}).x};
}

/// The largest miss of a derivative constraint of the data, as a share of what the whole cloud's test allows it.
double WorstShareOfTheTest(const KIVMathMarshFunction* f, const FieldData& data) {
    std::vector<KIVMathMarshPinpointConstraint> all = data.pins;
    for (const auto& [point, normal] : data.normals) all.emplace_back(point, normal, 1, 0, 0); // a member's size
    const WholeCloudTest test(all);
    double worst = 0;
    for (const auto& pin : data.pins) {
        if (pin.Orders().Total() == 0) continue;
        const KIVMathVector reached = ValueAt(f, pin.PntConverted(), pin.Orders()),
                            target = pin.Value() - pin.IdentityValue();
        worst = Worst(worst, (reached - target).Norm() / test(pin.Orders().Total(), reached, target));
    }
    for (const auto& [point, normal] : data.normals) {
        const KIVMathVector gradient = Gradient(f, point);
        const double coefficients = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
        worst = Worst(worst,
                      std::abs(gradient.Dot(normal) - normal.Dot(normal)) / (coefficients * test(1, gradient, normal)));
    }
    return worst;
}

/// Hermite data of the field carried in x with its second derivatives: the value 0 at each site (or at the point),
/// the three slopes of the normal unless left out, and the six second derivatives that `hessian` gives.
template <class Hessian>
FieldData WithSecondDerivatives(const std::vector<Oriented>& points, Hessian hessian, bool slopes = true,
                                const Sites& sites = {}) {
    FieldData data;
    constexpr int kPairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int i = 0; i < std::ssize(points); ++i) {
        const auto& [point, normal] = points[i];
        const KIVMathPoint site = sites.empty() ? point : sites[i];
        data.pins.emplace_back(site, site);
        if (slopes) {
            const std::array pins = NormalSlopePins(point, normal);
            data.pins.insert(data.pins.end(), pins.begin(), pins.end());
        }
        const KIVMath3x3Matrix h = hessian(point, normal);
        for (const auto& [a, b] : kPairs) {
            int orders[3] = {};
            ++orders[a];
            ++orders[b];
            data.pins.emplace_back(point, KIVMathVector(h.GetCoef(a, b), 0, 0), orders[0], orders[1], orders[2]);
        }
    }
    return data;
}

/// Near-Hermite data: the values of all points, moved by `shift` along x, with the slope along x at the first
/// `count` points, whose values lie `apart` beside them. The slope of the point `steep`, if any, is 1000 times steeper.
FieldData SlopesAlongX(const std::vector<Oriented>& points, int count, double apart, double shift, int steep = -1) {
    FieldData data;
    const Sites sites = SitesApart(points, apart);
    for (int i = 0; i < std::ssize(points); ++i) {
        const auto& [point, normal] = points[i];
        const KIVMathPoint site = i < count ? sites[i] : point;
        data.pins.emplace_back(site, site + KIVMathVector(shift, 0, 0));
        if (i < count)
            data.pins.emplace_back(point, KIVMathVector(1 + normal.x * (i == steep ? 1000 : 1), 0, 0), 1, 0, 0);
    }
    return data;
}

/// Near-Hermite data with the normal slopes of the first `count` points as linear constraints, their values `apart`
/// beside them.
FieldData NormalsBeside(const std::vector<Oriented>& points, int count, double apart) {
    FieldData data;
    const Sites sites = SitesApart(points, apart);
    for (int i = 0; i < std::ssize(points); ++i) {
        const KIVMathPoint site = i < count ? sites[i] : points[i].point;
        data.pins.emplace_back(site, site);
        if (i < count) data.normals.push_back(points[i]);
    }
    return data;
}

/// Values at the points, and the three slopes of the normal where no value is pinned: alone at the second half of the
/// points, or, given `off`, at every tenth point moved that far off the surface along its normal.
FieldData SlopesAlone(const std::vector<Oriented>& points, double off = 0) {
    FieldData data;
    for (int i = 0; i < std::ssize(points); ++i) {
        const auto& [point, normal] = points[i];
        const bool slopes = off > 0 ? i % 10 == 0 : 2 * i >= std::ssize(points);
        if (off > 0 || !slopes) data.pins.emplace_back(point, point);
        if (slopes) {
            const std::array pins = NormalSlopePins(point + off * normal, normal);
            data.pins.insert(data.pins.end(), pins.begin(), pins.end());
        }
    }
    return data;
}

std::vector<Oriented> UnitSphere(int count) {
    Random random(5);
    std::vector<Oriented> points;
    while (std::ssize(points) < count) {
        const KIVMathVector u = random.Vector(-1, 1);
        if (u.Norm() > 0.1 && u.Norm() < 1) points.push_back({KIVMathPoint(u / u.Norm()), u / u.Norm()});
    }
    return points;
}

TEST(PartitionOfUnity, JudgesTheBlendByTheDirectSolversTestAtEachConstraint) {
    // Where several domains hold a point, the weights' derivatives enter the blend's, times what the local fits leave
    // of the lower derivatives there. Where those are pinned at the point, this is next to nothing; elsewhere the blend
    // is held to the direct solver's test, 1e-3 of the largest target near the point in the constraint's units. Where
    // every target of a slope is 0, only rounding is allowed, and it grows with the values that the weights carry. A
    // refused row says what the blend misses.
    const std::vector<Oriented> sphere = UnitSphere(1000), bumpy = BumpySphere(2000);
    std::vector<Oriented> plane, patch;
    for (const KIVMathPoint& p : RandomCube(500, 9, -1, 1)) plane.push_back({{p.x, p.y, 0}, {0, 0, 1}});
    for (const KIVMathPoint& p : RandomCube(2000, 9, -1, 1)) patch.push_back({{p.x, p.y, 0}, {0, 0, 1}});
    const double r = WholeCloudTest(SlopesAlongX(patch, 0, 0, 0).pins).R();
    const auto tangent = [](const KIVMathPoint&, const KIVMathVector& n) { // of |p| - 1 on the unit sphere
        return KIVMath3x3Matrix() - KIVMath3x3Matrix::Outer(n, n);
    };
    const auto flat = [](const KIVMathPoint&, const KIVMathVector&) { return KIVMath3x3Matrix::Zero(); };
    Random random(11);
    const auto noise = [&](const KIVMathPoint&, const KIVMathVector&) {
        KIVMath3x3Matrix h = KIVMath3x3Matrix::Zero();
        for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b) {
                h.SetCoef(a, b, random.Uniform(-1, 1));
                h.SetCoef(b, a, h.GetCoef(a, b));
            }
        return h;
    };
    const struct {
        const char* name;
        std::function<FieldData()> data;
        int order;
        int code;
    } rows[] = {
        {"second derivatives of a sphere", [&] { return WithSecondDerivatives(sphere, tangent); }, 2, 0},
        {"the same at order 3", [&] { return WithSecondDerivatives(sphere, tangent); }, 3, 0},
        {"second derivatives at random", [&] { return WithSecondDerivatives(sphere, noise); }, 3, 0},
        // Without the slopes, the first derivatives differ from one local fit to the next, and the weights carry that
        // into the second derivatives, far beyond the test.
        {"values and second derivatives of a sphere", [&] { return WithSecondDerivatives(sphere, tangent, false); }, 2,
         100},
        {"the same at order 3", [&] { return WithSecondDerivatives(sphere, tangent, false); }, 3, 100},
        {"values and second derivatives at random", [&] { return WithSecondDerivatives(sphere, noise, false); }, 3,
         100},
        {"flat second derivatives 1e-4 R beside their values",
         [&] { return WithSecondDerivatives(plane, flat, true, SitesApart(plane, 1.4e-4)); }, 3, 0},
        // The values lie too far beside the slopes for the local fits to agree there, whatever the translation.
        {"slopes 2.9e-3 R beside their values", [&] { return SlopesAlongX(bumpy, 400, 2.9e-3, 0); }, 2, 100},
        {"the same, all values moved by 10 along x", [&] { return SlopesAlongX(bumpy, 400, 2.9e-3, 10); }, 2, 100},
        {"the same, all values moved by 100 along x", [&] { return SlopesAlongX(bumpy, 400, 2.9e-3, 100); }, 2, 100},
        {"the same, all values moved by 1000 along x", [&] { return SlopesAlongX(bumpy, 400, 2.9e-3, 1000); }, 2, 100},
        // The steep slope loosens the test only in its own domains: away from it, the blend still misses.
        {"the same, one slope 1000 times steeper", [&] { return SlopesAlongX(bumpy, 400, 2.9e-3, 0, 3); }, 2, 100},
        {"normal slopes 2.99e-3 R beside their values", [&] { return NormalsBeside(bumpy, 200, 2.99e-3); }, 2, 0},
        {"normal slopes 3.01e-3 R beside their values", [&] { return NormalsBeside(bumpy, 200, 3.01e-3); }, 2, 0},
        // Flat: the slopes' targets are 0, so is T, and only the rounding of the values carried is allowed.
        {"x slopes of a plane patch 1e-6 R beside their values", [&] { return SlopesAlongX(patch, 200, 1e-6 * r, 0); },
         2, 0},
        {"the same, all values moved by 10 R along x", [&] { return SlopesAlongX(patch, 200, 1e-6 * r, 10 * r); }, 2,
         0},
        {"the same, all values moved by 1000 R along x", [&] { return SlopesAlongX(patch, 200, 1e-6 * r, 1000 * r); },
         2, 0},
        // Nothing pins the values where the slopes are, and the local fits disagree there.
        {"slopes alone at half of the points", [&] { return SlopesAlone(bumpy); }, 2, 100},
        {"slopes alone 0.02 off the surface", [&] { return SlopesAlone(bumpy, 0.02); }, 2, 100},
    };
    for (const auto& [name, make, order, code] : rows) {
        SCOPED_TRACE(testing::Message() << name << ", order " << order);
        const FieldData data = make();
        const Solver solver = PartitionSolver(Pinpoints(data.pins));
        if (!data.normals.empty()) solver->Load(NormalSlopes(data.normals).Get());
        const int solved = solver->SolveTI(order, 1e-9);
        EXPECT_EQ(solved, code);
        if (solved == 0) {
            EXPECT_LE(WorstShareOfTheTest(solver->GetResult(), data), 1);
        } else {
            EXPECT_EQ(solver->GetResult(), nullptr);
        }
    }
}

TEST(PartitionOfUnity, MeetsConstraintsAcrossDomainsByTheDirectSolversTest) {
    // Each sub-function meets these, but the blend's derivative also carries the weights' derivatives times the
    // sub-functions. Here that stays within the direct solver's test; where it does not, the solve returns 100 (see
    // JudgesTheBlendByTheDirectSolversTestAtEachConstraint).
    const KIVMathPoint c(0.2, 0.9, 0.5), d(0.8, 0.1, 0.4); // where domains overlap
    const KIVMathVector step(0.1, -0.2, 0.3), dx(1, 0, 0), dy(0, 1, 0), weights[] = {{1, 2, 0}, {0, -1, 1}};
    const Points cube = RandomCube(1500);
    using Pin = KIVMathMarshPinpointConstraint;
    const struct {
        const char* name;
        std::vector<Pin> members;
        int kind; ///< 0 a difference of the members, 1 the scalar equation of the weights, 2 a pinpoint
    } cases[] = {
        {"slopes", {{c, dx, 1, 0, 0}, {d, dx + step, 1, 0, 0}}, 0},
        {"second derivatives", {{c, KIVMathVector(), 2, 0, 0}, {d, step, 2, 0, 0}}, 0},
        {"scalar slopes", {{c, dy + step, 0, 1, 0}, {d, dy, 0, 1, 0}}, 1},
        {"a slope alone", {{c, dy + step, 0, 1, 0}}, 2},
    };
    for (const auto& [name, members, kind] : cases)
        for (const int order : {2, 3}) {
            SCOPED_TRACE(testing::Message() << name << ", order " << order);
            const PinpointArray values = Pinpoints(cube, Waves);
            const Solver solver = PartitionSolver(values);
            if (kind == 0) solver->Load(Difference(members[0], members[1]).Get());
            if (kind == 1) {
                const auto scalar = KIVRef<KIVIMathMarshLSCArray>::Adopt(CreateMarshLSCArray(1));
                scalar->SetConstraint(0, Pinpoints(members).Detach(), weights, 1);
                solver->Load(scalar.Get());
            }
            if (kind == 2) solver->Load(Pinpoints(members).Get());
            ASSERT_EQ(solver->SolveTI(order, 1e-9), 0);

            std::vector<Pin> all = members;
            for (const KIVMathPoint& p : cube) all.emplace_back(p, p + Waves(p));
            const WholeCloudTest test(all);
            const auto miss = [&](const Pin& member) {
                return ValueAt(solver->GetResult(), member.PntConverted(), member.Orders()) -
                       (member.Value() - member.IdentityValue());
            };
            const int k = members[0].Orders().Total();
            const KIVMathVector none;
            if (kind == 0) {
                EXPECT_LE((miss(members[1]) - miss(members[0])).Norm(), 2 * test(k, none, step));
            } else if (kind == 1) {
                EXPECT_LE(std::abs(weights[0].Dot(miss(members[0])) + weights[1].Dot(miss(members[1]))),
                          (weights[0].Norm() + weights[1].Norm()) * test(k, none, step));
            } else {
                EXPECT_LE(miss(members[0]).Norm(), test(k, none, step));
            }
        }
}

TEST(PartitionOfUnity, CompactKernelFadesToZero) {
    const Points points = RandomCube(2000);
    const Solver solver = PartitionSolver(Pinpoints(points, Waves));
    solver->FreezeScale({0.5, 0.5, 0.5}, 4);
    ASSERT_EQ(solver->SolveTI(CreateKIVMathMarshWedlandFunction(3, 4, 1), 0.5, 1e-9), 0);
    EXPECT_EQ(solver->GetFunction()->GetScale(), 2);
    EXPECT_LT(MaxError(solver->GetResult(), points, Waves), 1e-7);
    EXPECT_EQ(MaxError(solver->GetResult(), Points{{2, 0.5, 0.5}, {-9, 9, 0}, {1e200, 0, 0}}, Still), 0);

    double largestJump = 0; // the support reaches well past the rim, where the blend must not cut it off
    for (double x = 1; x < 2; x += 1e-3) {
        const auto at = [&](double place) { return ValueAt(solver->GetResult(), {place, 0.4, 0.9}); };
        largestJump = Worst(largestJump, (at(x + 1e-3) - at(x)).Norm());
    }
    EXPECT_LT(largestJump, 0.03);
}

TEST(PartitionOfUnity, FewPointsGiveTheDirectSolution) {
    const PinpointArray array = Pinpoints(RandomCube(80), Waves);
    const Solver solver = PartitionSolver(array), direct = DirectSolver(array);
    EXPECT_EQ(solver->GetMultiQuadC(), -666);
    for (const Solver* each : {&solver, &direct}) {
        (*each)->SetMultiQuadC(0.2);
        ASSERT_EQ((*each)->SolveTI(1, 1e-9), 0);
    }
    EXPECT_TRUE(solver->GetResult()->IsAKindOf("KIVMathMarshFunctionImp"));
    EXPECT_LT(MaxError(solver->GetResult(), RandomCube(50, 2, -2, 3), direct->GetResult()), 1e-9);
}

TEST(PartitionOfUnity, SolvesAgainAndStartsAgain) {
    const Points points = RandomCube(500), more = RandomCube(300, 2), probes = RandomCube(200, 3, -0.5, 1.5);
    const PinpointArray array = Pinpoints(points, Waves), second = Pinpoints(more, Waves);
    const Solver solver = PartitionSolver(array), fresh = PartitionSolver(array);
    ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
    const KIVRef<const KIVMathMarshFunction> first = solver->GetResult();
    for (const Solver* each : {&solver, &fresh}) {
        (*each)->Load(second.Get());
        ASSERT_EQ((*each)->SolveTI(3, 1e-9), 0);
    }
    EXPECT_EQ(solver->LocatePPCA(second.Get()), 2);
    EXPECT_LT(MaxError(solver->GetResult(), probes, fresh->GetResult()), 1e-8);

    solver->Init();
    EXPECT_EQ(solver->NumberOfPunctualLoad(), 0);
    EXPECT_EQ(solver->GetResult(), nullptr);
    solver->Load(Pinpoints(more, Affine).Get());
    ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
    EXPECT_LT(MaxError(solver->GetResult(), probes, Affine), 1e-7);
    EXPECT_LT(MaxError(first.Get(), points, Waves), 1e-7);
}

TEST(PartitionOfUnity, FailuresLeaveNoResult) {
    struct Throwing : KIVMathMarshExternFunction {
        int GetOrder() const override { return 0; }
        double GetSupport() const override { return 0.3; }
        void EvaluateRadial(double, int, double*) const override { throw std::runtime_error("from the worker"); }
    };
    const auto byOrder = [](KIVMathMarshSolver& solver) { return solver.SolveTI(2, 1e-9); };
    const auto with = [&](KIVMathMarshPinpointConstraint constraint) {
        return [=](KIVMathMarshSolver& solver) {
            solver.Load(Pinpoints({constraint}).Get());
            return byOrder(solver);
        };
    };
    const KIVMathPoint middle(0.5, 0.5, 0.5), nowhere(0, std::nan(""), 0);
    const struct {
        const char* name;
        std::function<int(KIVMathMarshSolver&)> solve;
        int code;
    } cases[] = {
        {"nothing loaded", [&](auto& solver) { return solver.Init(), byOrder(solver); }, 666},
        {"a point that is not finite", with({nowhere, middle}), 666},
        {"one domain fails", with({middle, nowhere, 1, 0, 0}), 666},
        {"the complement fails", [](auto& solver) { return solver.SolveTI(99, 1e-9); }, 33},
        {"no kernel", [](auto& solver) { return solver.SolveTI(nullptr, 1, 1e-9); }, 666},
        {"the kernel throws", [](auto& solver) { return solver.SolveTI(new Throwing, 1, 1e-9); }, 666},
        {"over the load limit",
         [](auto& solver) {
             solver.SetScaleMaxDim(0.1);
             return solver.SolveTI(CreateKIVMathMarshWedlandFunction(3, 0.5, 1), 1, 1e-9);
         },
         1},
    };
    KIVMathMarshPUMOption option;
    option.SetMaxElemComputation(true);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const Solver solver = PartitionSolver(Pinpoints(RandomCube(400), Waves), &option);
        ASSERT_EQ(byOrder(*solver), 0);
        EXPECT_EQ(each.solve(*solver), each.code);
        EXPECT_FALSE(solver->IsDone());
        EXPECT_EQ(solver->GetResult(), nullptr);
    }
}

TEST(PartitionOfUnity, DropsAnArrayOfMixedOrders) {
    const Solver solver = PartitionSolver({});
    TraceCapture traces;
    solver->Load(
        Difference({KIVMathPoint(), KIVMathVector()}, {KIVMathPoint(1, 0, 0), KIVMathVector(), 1, 0, 0}).Get());
    EXPECT_TRUE(traces.Contains("Linear xyz with different orders detected"));
    EXPECT_EQ(solver->NumberOfPunctualLoad(), 0);
    EXPECT_EQ(solver->SolveTI(2, 1e-9), 666);
}

TEST(PartitionOfUnity, ShowsItsDomains) {
    struct Counter : KIVMathDebugFactory {
        bool DrawPoint(const KIVMathPoint&, Colour) override { return true; }
        bool DrawSegment(const KIVMathPoint&, const KIVMathPoint&, Colour) override { return ++segments; }
        int segments = 0;
    } drawing;
    const Solver solver = PartitionSolver(Pinpoints(RandomCube(500), Waves));
    solver->SetDebugFactory(&drawing);
    ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
    EXPECT_EQ(drawing.segments, 5 * 12);

    TraceCapture traces;
    ASSERT_EQ(PartitionSolver(Pinpoints(RandomCube(7), Waves))->SolveTI(2, 1e-9), 0);
    EXPECT_TRUE(traces.Contains("\n    1 sub problems have between   6 and  10 constraints\n"));
}

} // namespace
