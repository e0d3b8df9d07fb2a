/*
 * Checks that a plate, added to a source surface s, gives it the tangent plane, curvatures or
 * third-order contact of a target t at one parameter point. A Jet holds the derivatives of a
 * surface there; the tests pass those of s and t to the constraint factories, Displace solves a
 * plate with the resulting arrays and adds its derivatives to s, and the sum is compared with t
 * through quantities that do not depend on the parametrization. The later tests look at the
 * tolerances the factories compute and at the input they refuse.
 */
#include "KIVIMathPlatePPCArrayImp.h"
#include "KIVMathPlateContinuity.h"
#include "KIVMathPlateUtilities.h"
#include "PlateChecks.h"
#include "TraceCapture.h"

using namespace support;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

constexpr KIVMathPoint2D kUV(0.4, 0.6);
constexpr KIVMathVector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

/// The derivatives of a surface at a point; it is its own Taylor cubic.
struct Jet {
    // d[i][j] is the derivative i times in u and j times in v; entries with i + j > 3 take no part
    // in the surface.
    KIVMathVector d[4][4];

    KIVMathPlateD1 D1() const { return {d[1][0], d[0][1]}; }
    KIVMathPlateD2 D2() const { return {d[2][0], d[1][1], d[0][2]}; }
    KIVMathPlateD3 D3() const { return {d[3][0], d[2][1], d[1][2], d[0][3]}; }
    KIVMathVector Normal() const { return d[1][0].Cross(d[0][1]).Normalized(); }

    // tgamma(n + 1) is n!, so d[2][1], for example, enters with the factor x * x * y / 2.
    KIVMathVector At(const KIVMathVector2D& p) const {
        KIVMathVector sum;
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; i + j <= 3; ++j)
                sum += d[i][j] * std::pow(p.x, i) * std::pow(p.y, j) / (std::tgamma(i + 1) * std::tgamma(j + 1));
        return sum;
    }

    /// The coordinates of the tangential part of a vector.
    KIVMathVector2D Coordinates(const KIVMathVector& v) const {
        // Cramer's rule in the frame of du, dv and n: for v = a du + b dv + c n, the product (v x
        // dv) . n is a |n|^2, and likewise for b. The part along n drops out.
        const KIVMathVector n = d[1][0].Cross(d[0][1]);
        return KIVMathVector2D(v.Cross(d[0][1]).Dot(n), d[1][0].Cross(v).Dot(n)) / n.SquareNorm();
    }

    /// The normal curvature along the tangential part of a direction.
    double Curvature(const KIVMathVector& direction) const {
        const auto [a, b] = Coordinates(direction);
        return Normal().Dot(a * a * d[2][0] + 2 * a * b * d[1][1] + b * b * d[0][2]) /
               (a * d[1][0] + b * d[0][1]).SquareNorm();
    }

    /// How far a point near the origin is from the surface, along the normal there.
    double Height(const KIVMathVector& point) const {
        // Each step moves p by the tangential part of what is left, in the frame at the origin.
        // Once this settles, the remainder lies along the normal there and its length is the
        // height.
        KIVMathVector2D p;
        for (int step = 0; step < 30; ++step) p = p + Coordinates(point - At(p));
        return (point - At(p)).Norm();
    }
};

Jet RandomJet(std::uint64_t seed) {
    Random random(seed);
    Jet jet;
    for (int i = 0; i <= 3; ++i)
        for (int j = i == 0; i + j <= 3; ++j) jet.d[i][j] = random.Vector(-0.4, 0.4);
    // With components between -0.4 and 0.4 added to unit x and y, the z part of du x dv is at
    // least 0.6 * 0.6 - 0.4 * 0.4 = 0.2, so the normal exists for any seed.
    jet.d[1][0] += kX;
    jet.d[0][1] += kY;
    return jet;
}

/// S + F, for the plate F of 25 value pins and the given arrays.
template <class... Arrays>
Jet Displace(Jet surface, Arrays*... arrays) {
    // The pins give the plate a shape of its own, so the constraints have something to act
    // against. Own takes over the caller's reference to the arrays.
    PlateFit fit(WavePins(JitteredUVGrid(25)));
    (fit.Load(Own(arrays)), ...);
    EXPECT_TRUE(fit.Solve(4));
    for (int i = 0; i <= 3; ++i)
        for (int j = i == 0; i + j <= 3; ++j) surface.d[i][j] += fit.Function().EvalDerivative(kUV, i, j);
    return surface;
}

class PlateContinuity : public testing::Test {
protected:
    // Compares unit normals, so a flipped tangent plane fails too.
    void ExpectG1(const Jet& moved) const { EXPECT_THAT(moved.Normal(), IsWithin(1e-7, t.Normal())); }
    /// Three normal curvatures fix the principal ones and their directions.
    void ExpectG2(const Jet& moved) const {
        ExpectG1(moved);
        for (const KIVMathVector& along : {kX, kY, kX + kY})
            EXPECT_NEAR(moved.Curvature(along), t.Curvature(along), 1e-7);
    }

    const Jet s = RandomJet(1), t = RandomJet(2);
    // Frames for the special cases: upright has its normal at 90 degrees to that of flat, and
    // collapsed has parallel tangents and hence no normal.
    const KIVMathPlateD1 flat{kX, kY}, upright{kX, kZ}, collapsed{kX, kX};
    KIVIMathPlatePPCArray* ppcs = nullptr;
    KIVIMathPlateLScalarCArray* lscs = nullptr;
    KIVIMathPlateLXYZCArray* lxyz = nullptr;
    std::array<double, 3> three{};
    std::array<double, 5> five{};
};

TEST_F(PlateContinuity, G1GivesTheTangentPlane) {
    ExpectG1(Displace(s, CreatePPCArray(kUV, s.D1(), t.D1(), nullptr, 0.01, nullptr, false)));
    ExpectG1(Displace(s, CreateFreeGToCCArray(kUV, s.D1(), t.D1(), 0.01, nullptr, 1, 0)));

    // With a direction given, the plate may move the tangents only at right angles to it, which
    // the dot product below confirms for du.
    const KIVMathVector direction = KIVMathVector(1, 0, 0.5).Normalized();
    const Jet moved = Displace(s, CreatePPCArray(kUV, s.D1(), t.D1(), &direction, 0.01, nullptr, false));
    ExpectG1(moved);
    EXPECT_NEAR(direction.Dot(moved.d[1][0] - s.d[1][0]), 0, 1e-8);
}

TEST_F(PlateContinuity, G2GivesTheCurvatures) {
    ExpectG2(Displace(s, CreatePPCArray(kUV, s.D1(), t.D1(), s.D2(), t.D2(), nullptr, 0.01, 0.1, nullptr, false)));
    ASSERT_EQ(CreateFreeGToCCArray(ppcs, lscs, kUV, s.D1(), t.D1(), s.D2(), t.D2(), 1, 0), 0);
    ExpectG2(Displace(s, ppcs, lscs));

    CreateFreeGToCCArray(ppcs, lscs, kUV, s.D1(), t.D1(), s.D2(), t.D2(), 0, 0);
    EXPECT_NEAR(t.Normal().Dot(Displace(s, ppcs, lscs).d[1][1] - s.d[1][1]), 0, 1e-7) << "weight 0 keeps the surface";
}

TEST_F(PlateContinuity, TransverseFormGivesOneCurvature) {
    const KIVMathVector transverse(1, 2, 0.3);
    for (int call = 0; call < 2; ++call) // the second releases the arrays of the first
        ASSERT_EQ(CreateTransverseConstraints(ppcs, lxyz, kUV, s.D1(), t.D1(), s.D2(), t.D2(), transverse, 0.01, 0.1,
                                              nullptr, 0, 0, nullptr),
                  0);
    const Jet moved = Displace(s, ppcs, lxyz);
    ExpectG1(moved);
    EXPECT_NEAR(moved.Curvature(transverse), t.Curvature(transverse), 1e-7);
    // The curvature across another direction stays wrong: the form imposes the transverse one
    // alone.
    EXPECT_GT(std::abs(moved.Curvature(kX) - t.Curvature(kX)), 1e-2);
}

TEST_F(PlateContinuity, G3LeavesTheTargetAtFourthOrder) {
    ASSERT_EQ(CreateFreeGToCCArray(ppcs, lscs, kUV, s.D1(), t.D1(), s.D2(), t.D2(), s.D3(), t.D3(), 1, 0), 0);
    const Jet moved = Displace(s, ppcs, lscs);
    ExpectG2(moved);
    const auto height = [&](double h) {
        double worst = 0;
        for (int k = 0; k < 8; ++k) worst = Worst(worst, t.Height(moved.At({h * std::cos(k), h * std::sin(k)})));
        return worst;
    };
    // With contact up to third order the gap grows like h^4, so halving h divides it by about 16.
    // Higher terms blur this at the larger h, hence the looser bound of 12.
    EXPECT_GT(height(0.02) / height(0.01), 12);
    EXPECT_GT(height(2e-3) / height(1e-3), 15);
}

TEST_F(PlateContinuity, DegenerateGeometryGivesFewerConstraints) {
    // trace names what vanishes: the target normal (also for a NaN tangent), the source normal,
    // the cosine between the normals, or what remains of a direction that is parallel to the
    // normal. nbFree is the number of linear constraints from the free form. That form takes no
    // direction, so the last case is regular for it and gives the full 3, with 2 pinpoints.
    const struct {
        KIVMathPlateD1 d1S, d1T;
        const KIVMathVector* direction;
        const char* trace;
        double weight;
        int nbFree;
    } cases[] = {{flat, collapsed, nullptr, "normale", 1, 0},      {flat, {kX, {NAN, 0, 0}}, nullptr, "normale", 1, 0},
                 {collapsed, flat, nullptr, "normaleS", 1, 2},     {collapsed, flat, nullptr, "normaleS", 0.5, 0},
                 {flat, upright, nullptr, "cos_normales", 0.5, 2}, {flat, flat, &kZ, "nSP", 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        TraceCapture traces;
        EXPECT_FALSE(CreatePPCArray(kUV, c.d1S, c.d1T, c.direction, 0.01, five.data(), false));
        EXPECT_FALSE(CreatePPCArray(kUV, c.d1S, c.d1T, s.D2(), t.D2(), c.direction, 0.01, 0.1, five.data(), false));
        EXPECT_EQ(CreateTransverseConstraints(ppcs, lxyz, kUV, c.d1S, c.d1T, s.D2(), t.D2(), kX, 0.01, 0.1,
                                              three.data(), 0, 0, c.direction),
                  1);
        // The three refused calls together leave exactly one line.
        EXPECT_EQ(traces.Text(), std::string("KIVMathPlateGtoCConstraint: ") + c.trace + " is NULL\n");
        // A degenerate frame hands the given tolerances back unscaled: tolG1 twice, then tolG2.
        EXPECT_EQ(three, (std::array{0.01, 0.01, 0.1}));
        EXPECT_EQ(five[0], 0);

        CreateFreeGToCCArray(ppcs, lscs, kUV, c.d1S, c.d1T, s.D2(), t.D2(), c.weight, 0);
        // The pointer must be null again before the next pass, because the transverse form
        // releases the arrays it is handed.
        EXPECT_EQ(kiv::CountPinpoints(Own(std::exchange(ppcs, nullptr)).Get()), c.nbFree == 3 ? 2 : 0);
        EXPECT_EQ(lscs ? kiv::CountConstraints(*Own(lscs)) : 0, c.nbFree);
    }
    TraceCapture traces;
    EXPECT_EQ(
        CreateTransverseConstraints(ppcs, lxyz, kUV, flat, flat, s.D2(), t.D2(), {}, 0.01, 0.1, nullptr, 0, 0, nullptr),
        1);
    EXPECT_TRUE(traces.Contains(" Dir transverse null"));
}

TEST_F(PlateContinuity, FormsRefuseANegativeOrNaNTolerance) {
    const KIVMathVector transverse(1, 2, 0.3);
    std::array<double, 2> two{};
    const auto isUntouched = [](const auto& tolerances) { return tolerances[0] == -1; };
    const auto areTolerances = [](const auto& tolerances) {
        // NaN >= 0 is false, so a NaN tolerance fails here like a negative one.
        return std::ranges::all_of(tolerances, [](double tolerance) { return tolerance >= 0; });
    };
    const std::pair<double, double> cases[] = {{0, 0.1},   {0.01, 0},    {-0.01, 0.1},
                                               {NAN, 0.1}, {0.01, -0.1}, {0.01, NAN}};
    for (const auto& [tolG1, tolG2] : cases) {
        SCOPED_TRACE(testing::Message() << tolG1 << ", " << tolG2);
        const bool isAngle = tolG1 >= 0, isValid = isAngle && tolG2 >= 0;
        EXPECT_EQ(bool(Own(CreatePPCArray(kUV, s.D1(), t.D1(), nullptr, tolG1, nullptr, false))), isAngle);
        five.fill(-1);
        EXPECT_EQ(
            bool(Own(CreatePPCArray(kUV, s.D1(), t.D1(), s.D2(), t.D2(), nullptr, tolG1, tolG2, five.data(), true))),
            isValid);
        EXPECT_TRUE(isValid ? areTolerances(five) : isUntouched(five));
        for (const int mode : {0, 1, 2}) {
            EXPECT_EQ(CreateTransverseConstraints(ppcs, lxyz, kUV, s.D1(), t.D1(), s.D2(), t.D2(), transverse, tolG1,
                                                  tolG2, three.data(), 0, mode, nullptr),
                      isValid ? 0 : 1);
            EXPECT_EQ(ppcs && lxyz, isValid);
            // Nothing is prefilled here: a refused call has to leave a negative or NaN entry in
            // three, as it does by passing the given tolerances back.
            EXPECT_EQ(areTolerances(three), isValid);
            Own(std::exchange(ppcs, nullptr));
            Own(std::exchange(lxyz, nullptr));
        }
        two.fill(-1);
        EXPECT_EQ(bool(Own(CreateFreeGToCCArray(kUV, s.D1(), t.D1(), tolG1, two.data()))), isAngle);
        EXPECT_TRUE(isAngle ? areTolerances(two) : isUntouched(two));
        EXPECT_EQ(KIVMathPlateUtilities::ComputeTolC1(kX, kY, kX, kY, two.data(), tolG1, 0), isAngle ? 0 : 666);
    }
}

TEST_F(PlateContinuity, TangentTolerancesFollowTheFrame) {
    const double root2 = std::sqrt(2), root3 = std::sqrt(3);
    // u and v are factors of the tolerance 0.01. An orthogonal frame gives the tangent's length
    // over sqrt(2), divided by the cosine between the normals: 1 / 0.5 = 2 at 60 degrees. At 90
    // degrees there is no cosine to divide by; the plain rule leaves it out and the refined one
    // takes 10. The frame at 120 degrees fits sin / sqrt(2 (1 + cos)) = 0.866, and with |cos| in
    // the refined rule 0.866 / 1.732 = 0.5. Parallel tangents give 0.
    const struct {
        KIVMathVector du, dv;
        bool refined;
        double u, v;
    } cases[] = {{2 * kX, 3 * kY, false, 2 / root2, 3 / root2},
                 {kX, {0, 0.5, root3 / 2}, false, 2 / root2, 2 / root2}, // tilted by 60 degrees
                 {kX, kZ, false, 1 / root2, 1 / root2},
                 {kX, kZ, true, 10 / root2, 10 / root2},
                 {kX, {-0.5, root3 / 2, 0}, false, root3 / 2, root3 / 2},
                 {kX, {-0.5, root3 / 2, 0}, true, 0.5, 0.5},
                 {kX, -kX, false, 0, 0}};
    std::array<double, 2> two{};
    for (const auto& c : cases) {
        ASSERT_EQ(KIVMathPlateUtilities::ComputeTolC1(kX, kY, c.du, c.dv, two.data(), 0.01, c.refined), 0);
        EXPECT_THAT(two, Pointwise(DoubleNear(1e-15), {0.01 * c.u, 0.01 * c.v}));
    }
    EXPECT_EQ(KIVMathPlateUtilities::ComputeTolC1(kX, kY, kX, kY, nullptr, 0.01, 0), 666);

    EXPECT_FALSE(CreateFreeGToCCArray(kUV, {2 * kX, 3 * kY}, collapsed, 0.01, two.data(), 1, 0));
    EXPECT_THAT(two, Pointwise(DoubleNear(1e-15), {0.015, 0.01}));
}

TEST_F(PlateContinuity, SecondOrderTolerancesOnAnOrthogonalFrame) {
    // The second derivatives equal the squared lengths of the tangents, 4 and 9, which makes the
    // normal curvature 1 in both directions.
    const KIVMathPlateD1 d1(2 * kX, 3 * kY);
    const KIVMathPlateD2 d2(4 * kZ, {}, 9 * kZ); // a unit sphere
    const double c1 = 1 / std::sqrt(2);
    const auto tolerances = [&](double tolG1, double tolG2, bool refined) {
        Own(CreatePPCArray(kUV, d1, d1, d2, d2, nullptr, tolG1, tolG2, five.data(), refined));
        return five;
    };
    // First 0.01 times the lengths 2 and 3, over sqrt(2); then 0.333 tolG2 times |du|^2 = 4,
    // |du||dv| = 6 and |dv|^2 = 9.
    EXPECT_THAT(tolerances(0.01, 1, false),
                Pointwise(DoubleNear(1e-14), {0.02 * c1, 0.03 * c1, 0.333 * 4, 0.333 * 6, 0.333 * 9}));
    // Loose tangents are cut back to half of det tolG2 = 36 tolG2, and the caps 0.34 det tolG2^2 / 9 and / 4 bind.
    EXPECT_THAT(tolerances(1, 0.1, true),
                Pointwise(DoubleNear(1e-7), {0.025, 0.0375, 0.34 * 0.04, 0.54 / 1e-8, 0.34 * 0.09}));
    // With exact tangents and a large tolG2 the shares of 2 det tolG2 bind instead.
    EXPECT_THAT(tolerances(0, 10, true), Pointwise(DoubleNear(1e-5), {0.0, 0.0, 32.0, 72 / 1e-8, 72.0}));
}

TEST_F(PlateContinuity, TransverseTolerancesOnACylinder) {
    const KIVMathPlateD2 d2(2 * kZ, {}, {});
    const double c1 = 1 / std::sqrt(2);
    // In the coupled rule, with tolG2 = 0.1:
    const double sigma = 0.25 * 0.1 / 2.1, m = 0.99 * sigma / (sigma + 1), eu = (sigma * (m + 1) - m) / 2;
    // A larger tangent tolerance leaves less for the curvature. Here sigma is about 0.0119 and eu
    // about 0.000198, so coupled(eu) is about 0.0545 of the 0.1; with the floor of 0.002 it drops
    // to about 0.0499.
    const auto coupled = [&](double tolU) { return 0.1 - 1.9 * 0.99 * 2 * (tolU + sigma); };
    const struct {
        int mode;
        KIVMathPlateD1 d1S;
        KIVMathVector transverse;
        double tolG2, floor;
        std::array<double, 3> expected;
        const char* trace;
    } cases[] = {
        {0, {kX + kZ, kY}, kX, 0.1, 0, {0.02, 0.01, 0.05}, ""},
        {1, flat, kX, 0.1, 0, {eu, eu / 2, coupled(eu)}, ""},
        {1, flat, kX, 0.1, 0.002, {0.002 * c1, 0.002 * c1, coupled(0.002 * c1)}, ""},
        {1, flat, kX, 1e-4, 1, {0.01 * c1, 0.01 * c1, 1e-8}, " TolC2 = 1e-8; \n"},
        {1, flat, kZ, 0.1, 0, {0.01 * c1, 0.01 * c1, 0.1}, " calcul de Rho impossible "},
        {2, flat, kX, 0.1, 0, {5e-4 * c1, 5e-4 * c1, 0.8 * (0.1 - 4 * std::sin(5e-4))}, ""},
        {2, flat, kX, 1e-4, 0.002, {0.002 * c1, 0.002 * c1, 0.8e-4}, " CN corrige : 0.0001\n"},
        {2, flat, kX, 1e-9, 0, {5e-4 * c1, 5e-4 * c1, 1e-8}, "Rho = 2\n Oups ! TolC2 : 8e-10 ,ramenee a : 1e-08\n"},
        {2, flat, kX, 0, 0, {0.01 * c1, 0.01 * c1, 0}, "iTolG2 < EPS_MAC "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        TraceCapture traces;
        ASSERT_EQ(CreateTransverseConstraints(ppcs, lxyz, kUV, c.d1S, flat, d2, d2, c.transverse, 0.01, c.tolG2,
                                              three.data(), c.floor, c.mode, c.mode == 0 ? &kY : nullptr),
                  0);
        EXPECT_THAT(three, Pointwise(DoubleNear(1e-14), c.expected));
        // An empty trace in the table means that nothing at all may be printed.
        EXPECT_TRUE(*c.trace ? traces.Contains(c.trace) : traces.Text().empty()) << traces.Text();
    }
    // Each call in the loop released the arrays of the one before, so one pair is left.
    ppcs->Release();
    lxyz->Release();
}

TEST_F(PlateContinuity, TolerancesOnASkewFrameTreatUAndVAlike) {
    const auto tolerances = [&](const Jet& surface) {
        Own(CreatePPCArray(kUV, surface.D1(), t.D1(), surface.D2(), t.D2(), nullptr, 0.1, 0.1, five.data(), true));
        CreateTransverseConstraints(ppcs, lxyz, kUV, surface.D1(), t.D1(), surface.D2(), t.D2(), {1, 2, 0.3}, 0.1, 0.1,
                                    three.data(), 0, 1, nullptr);
        return std::pair(five, three);
    };
    // The same surface with u and v swapped, so the tolerances must come out swapped too.
    Jet exchanged;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) exchanged.d[i][j] = s.d[j][i];
    // pinpoint and coupled are copies; the next call overwrites five and three, which then hold
    // the results for the exchanged surface. The mixed entry, pinpoint[3], and the curvature
    // tolerance, coupled[2], keep their places.
    const auto [pinpoint, coupled] = tolerances(s);
    tolerances(exchanged);
    EXPECT_THAT(five, Pointwise(DoubleNear(1e-14), {pinpoint[1], pinpoint[0], pinpoint[4], pinpoint[3], pinpoint[2]}));
    EXPECT_THAT(three, Pointwise(DoubleNear(1e-14), {coupled[1], coupled[0], coupled[2]}));
    EXPECT_LT(coupled[2], 0.1) << "the rule ran to its end";
    ppcs->Release();
    lxyz->Release();
}

} // namespace
