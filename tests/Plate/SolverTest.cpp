/*
 * Solves plate problems through PlateFit and checks the misses at the pinpoints, closed forms,
 * trace texts and the state after a failure. The solver has three paths, for pinpoints alone, with
 * LXYZ arrays and with LScalar arrays added, and several tests load the arrays in that order to go
 * through each. A failed solve has to leave a function that is zero. Later tests change or remove
 * constraints between solves and make allocations fail during one.
 */
#include "AllocationLimit.h"
#include "KIVMathPlateBuilders.h"
#include "PlateChecks.h"
#include "TraceCapture.h"

#include <limits>

using namespace support;

namespace {

constexpr int kOutOfRange = KIVMathInputError::kOutOfRange;

/// A polynomial with every monomial up to the degree.
PlatePins PolynomialPins(const PlatePoints& points, int degree) {
    PlatePins pins;
    for (const KIVMathPoint2D& uv : points) {
        // Started afresh with the degree for each point, so that each point draws the same
        // coefficients. Pinpoints made in separate calls then lie on one polynomial, which is what
        // comparing two point sets needs.
        Random random(degree);
        KIVMathVector value;
        for (int a = 0; a <= degree; ++a)
            for (int b = 0; a + b <= degree; ++b) value += random.Vector() * std::pow(uv.x, a) * std::pow(uv.y, b);
        pins.emplace_back(uv, value);
    }
    return pins;
}

TEST(PlateSolver, InterpolatesAndReproducesPolynomialsBelowItsOrder) {
    const PlatePoints points = JitteredUVGrid(49);
    PlatePoints between = JitteredUVGrid(100, 2, 0.8);
    // A grid 0.8 wide moved by 0.1 stays inside the unit square, at places that the solver was not
    // given.
    for (KIVMathPoint2D& uv : between) uv = uv + KIVMathVector2D(0.1, 0.1);
    for (int order = 2; order <= 9; ++order) {
        SCOPED_TRACE(order);
        TraceCapture traces;
        PlateFit wave(WavePins(points)), polynomial(PolynomialPins(points, order - 1));
        ASSERT_TRUE(wave.Solve(order));
        // The message has 29 characters. Up to order 4 the whole trace must be empty; above, the
        // Cholesky attempt fails first and elimination takes over. The trace is read before the
        // second solve adds to it.
        EXPECT_EQ(traces.Text().substr(0, 29), order <= 4 ? "" : "SolveTI1 : Echec d'algo Chol\n");
        EXPECT_LT(WorstMiss(wave.Function(), WavePins(points)), 1e-9);
        EXPECT_EQ(wave.Function().GetContinuity(), 2 * order - 3);
        EXPECT_TRUE(ReadsBack(wave.Function()));

        ASSERT_TRUE(polynomial.Solve(order));
        // The degree is one below the order, so the polynomial part alone can represent the data,
        // and the kernel must not spoil it between the points.
        EXPECT_LT(WorstMiss(polynomial.Function(), PolynomialPins(between, order - 1)), order <= 6 ? 1e-9 : 1e-6);
    }
}

// The box already spans -1 to 1, so the scales are 1. At (1, 1) the two neighbours at s = 4 give
// -8 log 2 each and the opposite corner at s = 8 gives 24 log 2, in all 8 log 2. The coefficient
// of each corner is its value divided by that.
TEST(PlateSolver, SaddleHasItsClosedForm) {
    PlatePins corners;
    for (const double u : {-1, 1})
        for (const double v : {-1, 1}) corners.push_back({{u, v}, {0, 0, u * v}});
    PlateFit fit(corners);
    ASSERT_TRUE(fit.Solve(2));
    const PlateData data(fit.Function());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(data.doubles[20 + 3 * i + 2], corners[i].Value().z / (8 * std::log(2)), 1e-12);
    EXPECT_NEAR(fit.Function().Eval({0.5, 0.5}).z, 0.331877754006699, 1e-12);
}

TEST(PlateSolver, MeetsDerivativeConstraintsAtAnyScale) {
    for (int order = 2; order <= 5; ++order) {
        for (const double width : {0.01, 1.0, 1e4}) {
            SCOPED_TRACE(testing::Message() << "order " << order << ", width " << width);
            const PlatePins pins = WavePins(JitteredUVGrid(25, 1, width), order / 2, width);
            PlateFit fit(pins);
            ASSERT_TRUE(fit.Solve(order));
            EXPECT_LT(WorstMiss(fit.Function(), pins, width), 1e-8);
            // Each derivative order in the constraints costs one order of continuity: order 5 with
            // second derivatives has 10 - 3 - 2 = 5.
            EXPECT_EQ(fit.Function().GetContinuity(), 2 * order - 3 - order / 2);
            EXPECT_TRUE(ReadsBack(fit.Function()));
        }
    }
}

TEST(PlateSolver, RatioStretchesTheScaledBox) {
    const PlatePins pins = WavePins(JitteredUVGrid(16), 1);
    PlateFit fit(pins);
    double uMin, uMax, vMin, vMax;
    fit->GetUVBox(uMin, uMax, vMin, vMax);
    // The wider scaled side is 2 and the height is ratio times the width: ratio 4 gives 0.5 by 2,
    // and 0.25 gives 2 by 0.5.
    for (const auto& [ratio, uWidth, vWidth] : {std::array{4.0, 0.5, 2.0}, std::array{0.25, 2.0, 0.5}}) {
        ASSERT_TRUE(fit.Solve(3, ratio));
        const PlateData data(fit.Function());
        EXPECT_DOUBLE_EQ((uMax - uMin) * data.doubles[1], uWidth);
        EXPECT_DOUBLE_EQ((vMax - vMin) * data.doubles[11], vWidth);
        EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-8);
    }
}

TEST(PlateSolver, SettlesAPolynomialThatThePointsLeaveFree) {
    // On the unit circle u^2 + v^2 - 1 vanishes, so the points do not fix the quadratic part at
    // order 3. On the line u = 0 no monomial with u is fixed.
    PlatePins circle, inside, line;
    for (int i = 0; i < 24; ++i) {
        const KIVMathPoint2D uv(std::cos(i * KIVPI / 12), std::sin(i * KIVPI / 12));
        circle.push_back({uv, {0, uv.y, 0}});
        inside.push_back({{uv.x * i / 24, uv.y * i / 24}, {0, uv.y * i / 24, 0}});
        line.emplace_back(KIVMathPoint2D(0, i / 24.0), PlateWave({0, i / 24.0}));
    }
    PlateFit round(circle), straight(line);
    ASSERT_TRUE(round.Solve(3));
    EXPECT_LT(WorstMiss(round.Function(), circle), 1e-9);
    // The circle's data are the plain function v, so the settled solution should be v inside as
    // well and not differ by a multiple of the free polynomial.
    EXPECT_LT(WorstMiss(round.Function(), inside), 1e-5);

    double uMin, uMax, vMin, vMax;
    straight->GetUVBox(uMin, uMax, vMin, vMax);
    // The line has no width in u, so the box is widened to 0.001 there; a zero width would give no
    // finite scale.
    EXPECT_EQ((std::array{uMin, uMax, vMin, vMax}), (std::array{-0.0005, 0.0005, 0.0, 23 / 24.0}));
    const KIVMathPoint2D tied[] = {{0, 0.1}, {0, 0.9}};
    const KIVMathPoint origin;
    // Without an expected message it solves at order 2 and no trace may mention Gauss; with one it
    // solves at order 5 and the second attempt must be traced.
    const auto expectSolved = [&](const char* retry) {
        TraceCapture traces;
        ASSERT_TRUE(straight.Solve(retry ? 5 : 2));
        EXPECT_LT(WorstMiss(straight.Function(), line), 1e-6);
        EXPECT_TRUE(retry ? traces.Contains(retry) : !traces.Contains("Gauss"));
    };
    expectSolved(nullptr);
    // Six points on u = 0 fix the five powers of v but none of the ten other monomials of order 5,
    // so the first elimination fails.
    line.resize(6);
    straight = PlateFit(line);
    expectSolved("SolveTI1: Gauss a echoue 2eme tentative\n");
    // The tie moves the solve to the second path and the plane constraint below to the third, as
    // the number in the message shows.
    straight.Load(Own(CreateLXYZCArray(2, tied)));
    expectSolved("SolveTI2: Gauss a echoue : 2eme tentative\n");
    const KIVMathPoint2D flat(0, 0.5);
    straight.Load(Own(CreateLScalarCArrayWithPlane(&flat, 1, &origin, {}, 0, 0)));
    expectSolved("SolveTI3: Gauss a echoue : 2eme tentative\n");
}

/// The rounding of the sums that a function of value centres makes at those points, eps sum |term|. Elimination leaves
/// residuals of up to the number of unknowns times that, however it pivots; far from the origin the stored form makes
/// it large, since its monomials are not centred and each of their terms is much larger than the sum.
double RowRounding(const KIVMathPlateFunction& function, const PlatePoints& points) {
    const PlateData data(function);
    // The centres come after 20 scale entries and three doubles per coefficient.
    const int order = data.ints[1], n = data.ints[2], centres = 20 + 3 * data.ints[3];
    const auto size = [&](int coefficient) {
        const double* c = &data.doubles[20 + 3 * coefficient];
        return KIVMathVector(std::abs(c[0]), std::abs(c[1]), std::abs(c[2]));
    };
    double worst = 0;
    for (const KIVMathPoint2D& uv : points) {
        // The stored centres and coefficients refer to scaled coordinates, so the point is scaled
        // before it is used.
        const double u = uv.x * data.doubles[1], v = uv.y * data.doubles[11];
        KIVMathVector terms;
        for (int i = 0; i < n; ++i) {
            const double du = u - data.doubles[centres + 2 * i], dv = v - data.doubles[centres + 2 * i + 1];
            const double s = du * du + dv * dv;
            // At its own centre a term has the limit 0, but computed it would be 0 times minus
            // infinity, a NaN.
            if (s > 0) terms += size(i) * std::abs(std::pow(s, order - 1) * std::log(s));
        }
        // The monomials follow the n kernel coefficients, with the power of v running fastest;
        // another loop order would pair them with the wrong coefficients.
        for (int a = 0, k = n; a < order; ++a)
            for (int b = 0; a + b < order; ++b) terms += size(k++) * std::abs(std::pow(u, a) * std::pow(v, b));
        worst = std::max(worst, terms.Norm());
    }
    return worst * std::numeric_limits<double>::epsilon();
}

// The box lies 10^4 (order 3) and 100 (order 5) of its half-widths from the origin. Pinpoints alone are met to 1e-5.
// The linear rows at order 5 call for large coefficients, whose sums round to about 1e-6 there, and a change of the
// last bit of the kernel's values moves their misses fourfold: those are held to the bound of elimination.
TEST(PlateSolver, SolvesFarFromTheOriginInEveryPath) {
    for (const auto& [order, offset] : {std::pair{3, 5e6}, {5, 5e4}}) {
        SCOPED_TRACE(order);
        PlatePins pins = WavePins(JitteredUVGrid(100, 1, 1000), 0, 1000);
        // One unknown for each pinpoint and each monomial: 106 at order 3 and 115 at order 5.
        const double kUnknowns = 100 + order * (order + 1) / 2;
        for (auto& pin : pins) pin.ChangePnt2d() = pin.Pnt2d() + KIVMathVector2D(offset, offset);
        const KIVMathPoint2D tied[] = {{offset + 300, offset + 300}, {offset + 600, offset + 900}};
        // The tied points belong here too, since their rows are sums of the same kind and can
        // round worse than those at the pinpoints.
        PlatePoints points{std::begin(tied), std::end(tied)};
        for (const auto& pin : pins) points.push_back(pin.Pnt2d());
        PlateFit fit(pins);
        const auto expectSolved = [&, m = order](double largestRounding) {
            ASSERT_TRUE(fit.Solve(m));
            const double rounding = RowRounding(fit.Function(), points);
            EXPECT_LT(rounding, largestRounding);
            EXPECT_LT(WorstMiss(fit.Function(), pins), std::max(1e-5, kUnknowns * rounding));
            EXPECT_TRUE(ReadsBack(fit.Function()));
        };
        // With the rounding held to 1e-5 / 106, or 9.4e-8, at order 3, the allowance in the lambda
        // comes to 1e-5 at most. The linear paths below are allowed the rounding itself up to
        // 1e-5.
        expectSolved(1e-5 / kUnknowns);
        fit.Load(Own(CreateLXYZCArray(2, tied)));
        expectSolved(1e-5);
        EXPECT_LT((fit.Function().Eval(tied[0]) - fit.Function().Eval(tied[1])).Norm(),
                  std::max(1e-5, kUnknowns * RowRounding(fit.Function(), points)));
        const KIVMathPoint origin;
        fit.Load(Own(CreateLScalarCArrayWithPlane(tied, 1, &origin, {}, 0, 0)));
        expectSolved(1e-5);
        // The plane constraint names tied[0] alone; tied[1] reaches z = 0 through the tie.
        EXPECT_NEAR(fit.Function().Eval(tied[1]).z, 0, std::max(1e-5, kUnknowns * RowRounding(fit.Function(), points)));
    }
}

TEST(PlateSolver, RoundingNoiseInOneCoordinateIsNoContradiction) {
    Random random;
    PlatePins pins = WavePins(JitteredUVGrid(225));
    // The x values are noise of at most 1e-17 while y and z keep the wave. A misfit measured
    // against x alone would look large, yet the solve has to succeed.
    for (auto& pin : pins) pin.ChangeValue().x = random.Uniform(-1e-17, 1e-17);
    PlateFit fit(pins);
    ASSERT_TRUE(fit.Solve(9));
    EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-6);
}

TEST(PlateSolver, FailsOnImpossibleConstraintsInEveryPath) {
    const PlatePins pins = WavePins(JitteredUVGrid(16));
    const KIVMathPoint2D taken = pins[5].Pnt2d(), tied[] = {{0.31, 0.33}, {0.6, 0.9}}, flat(0.9, 0.4);
    const KIVMathPoint origin;
    // The first two faults ask for a second value at a point that has one, or 1e-8 beside it; the
    // others put a NaN or an infinity into a value or a point.
    const std::pair<const char*, KIVMathPlatePinpointConstraint> faults[] = {
        {"two values", {taken, {5, 5, 5}}},
        {"nearly two values", {{taken.x + 1e-8, taken.y}, {5, 5, 5}}},
        {"NaN value", {{0.5, 0.5}, {NAN, 0, 0}}},
        {"NaN point", {{NAN, 0.5}, {}}},
        {"infinite point", {{0.5, INFINITY}, {}}}};
    for (const auto& [name, fault] : faults) {
        for (const int order : {2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << name << ", order " << order);
            PlateFit fit(pins);
            // A good solve comes first, so that the zero expected at the end shows that the old
            // solution was dropped.
            ASSERT_TRUE(fit.Solve(order));
            fit.Load(PinArray({fault}));
            EXPECT_FALSE(fit.Solve(order));
            // The fault stays loaded, so the next solves have to detect it in the LXYZ path and
            // then in the LScalar path.
            fit.Load(Own(CreateLXYZCArray(2, tied)));
            EXPECT_FALSE(fit.Solve(order));
            fit.Load(Own(CreateLScalarCArrayWithPlane(&flat, 1, &origin, {}, 0, 0)));
            EXPECT_FALSE(fit.Solve(order));
            EXPECT_EQ(fit.Function().Eval(taken), KIVMathVector());
        }
    }
    // With derivatives alone a constant can be added freely. Unlike the free polynomials of the
    // circle and the line, this one is refused.
    EXPECT_FALSE(PlateFit({{{0, 0}, {1, 0, 0}, 1, 0}, {{1, 1}, {0, 1, 0}, 0, 1}}).Solve(3)) << "no constant term";
}

TEST(PlateSolver, RefusesBadArguments) {
    EXPECT_FALSE(PlateFit().Solve(2));
    PlateFit fit(WavePins(JitteredUVGrid(9)));
    // Orders 2 to 9 are solved elsewhere in these tests; the values here lie just outside, and the
    // ratios are too small, too large and not a number.
    for (const auto& [order, ratio] : {std::pair{1, 1.0}, {10, 1.0}, {3, 1e-7}, {3, 2e6}, {3, NAN}}) {
        // Solved before each bad call, so that a false result cannot be left over from the
        // previous one.
        ASSERT_TRUE(fit.Solve(2));
        EXPECT_FALSE(fit.Solve(order, ratio)) << order << ' ' << ratio;
    }
    for (const int idu : {-1, 7, 12}) {
        PlateFit steep(WavePins(JitteredUVGrid(9)));
        steep.Load(PinArray({{{0.5, 0.5}, {}, idu, 0}}));
        EXPECT_THAT([&] { steep.Solve(5); }, ThrowsInputError(kOutOfRange));
        // The exception leaves the solver in the not done state, without a half-built solution.
        EXPECT_FALSE(steep->IsDone());
    }
}

TEST(PlateSolver, SolvesAgainAfterChanges) {
    for (const int order : {3, 5}) {
        SCOPED_TRACE(order);
        PlatePins pins = WavePins(JitteredUVGrid(25));
        pins.push_back({{0.4, 0.6}, {1, 0, 0}, 1, 0});
        const auto array = PinArray(pins);
        PlateFit fit;
        fit.Load(array);
        // There is no earlier solve to repeat, so this has no effect and must not crash.
        fit->SolveTIAgain();
        EXPECT_FALSE(fit->IsDone());
        ASSERT_TRUE(fit.Solve(order));

        pins[3].ChangeValue() = {0.5, -1, 0.25};
        // The local pins follow each change of the array, as they feed the fresh solver and the
        // checks of the misses.
        array->SetValue(3, pins[3].Value());
        TraceCapture traces;
        fit->SolveTIAgain();
        // A changed value alters the right-hand side alone, so the factorisation is reused; the
        // empty trace at order 5 shows it.
        EXPECT_EQ(traces.Text(), "") << "order 5 traces each factorisation";
        PlateFit fresh(pins);
        ASSERT_TRUE(fresh.Solve(order));
        EXPECT_LT(WorstGap(fit.Function(), fresh.Function(), JitteredUVGrid(100, 2)), 1e-10);

        pins[0].ChangePnt2d() = {-0.2, -0.1};
        // Moving a point changes the system itself, so here the second solve has to rebuild it.
        array->SetPPC(0, pins[0]);
        fit->SolveTIAgain();
        EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-8);

        array->SetValue(1, {NAN, 0, 0});
        fit->SolveTIAgain();
        EXPECT_FALSE(fit->IsDone());
    }
}

/// One report, 666, among the traces of a solve that ran out of memory.
void ExpectOneMemoryReport(TraceCapture& traces) {
    const std::string text = traces.Text();
    std::size_t nbReports = 0;
    // Each report contains this text, and starting the next search one past the last hit counts
    // each of them once.
    for (std::size_t at = text.find(": error "); at != std::string::npos; at = text.find(": error ", at + 1))
        ++nbReports;
    EXPECT_EQ(nbReports, 1) << text;
    EXPECT_NE(text.find(": error 666: "), std::string::npos) << text;
}

/// Solves again, through SolveTI or through SolveTIAgain after a change, while a `Scarcity` made of `amount` lives.
/// Unless memory never ran out, or only a trace was lost and the solve is right, it ends not done with one report,
/// 666, having freed most of what it held beyond the `loaded` bytes.
template <class Scarcity>
void ExpectToRunOutCleanly(PlateFit& fit, KIVIMathPlatePPCArray& array, const PlatePins& pins, int order, bool again,
                           std::size_t amount, std::size_t loaded) {
    ASSERT_TRUE(fit.Solve(order));
    // Measured after a complete solve, as the amount that a successful solver keeps.
    const std::size_t solved = AllocationLimit::BytesInUse();
    array.SetPPC(0, pins[0]); // for SolveTIAgain to rebuild
    TraceCapture traces;
    {
        // The braces end the shortage before the checks, which allocate memory themselves.
        const Scarcity scarce(amount);
        again ? fit->SolveTIAgain() : fit->SolveTI(order, 1);
    }
    // Also reached when the failing allocation was past the last one the solve makes, or belonged
    // to a trace; the result then has to be right.
    if (fit->IsDone()) {
        EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-9);
        return;
    }
    EXPECT_EQ(fit.Function().Eval(pins[0].Pnt2d()), KIVMathVector());
    ExpectOneMemoryReport(traces);
    // At most half of what a solve adds may remain: with 1 MB loaded and 3 MB solved, less than 2
    // MB.
    EXPECT_LT(AllocationLimit::BytesInUse(), loaded + (solved - loaded) / 2);
}

TEST(PlateSolver, RunningOutOfMemoryFailsOnceAndLeavesTheSolverUsable) {
    // Above a size, for 400 pins: their packed system takes 0.66 MB, the factorisations need more. Or once, for 40,
    // at each allocation of the solve in turn, those of the back-substitution after the Cholesky factorisation (up to
    // order 4) or the Gauss one (above) among them.
    const struct {
        int order, nbPins;
        std::size_t limit; // 0 for each allocation in turn
    } cases[] = {{3, 400, 100'000}, {3, 400, 700'000}, {5, 400, 100'000}, {5, 400, 700'000}, {4, 40, 0}, {5, 40, 0}};
    // At order 3 there are 406 unknowns, whose packed system takes 406 * 407 / 2 * 8 = 660,968
    // bytes, and at order 5 it takes 690,560. The limit of 100'000 therefore stops the solve at
    // that matrix, and 700'000 lets it through and stops a factorisation.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << ", " << c.nbPins << " pins, limit " << c.limit);
        const PlatePins pins = WavePins(JitteredUVGrid(c.nbPins));
        const auto array = PinArray(pins);
        PlateFit fit;
        fit.Load(array);
        const std::size_t loaded = AllocationLimit::BytesInUse();
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "SolveTIAgain" : "SolveTI");
            if (c.limit > 0) {
                ExpectToRunOutCleanly<AllocationLimit>(fit, *array, pins, c.order, again, c.limit, loaded);
                // The helper also accepts a solve that succeeds, but under these limits it has to
                // fail.
                EXPECT_FALSE(fit->IsDone());
                continue;
            }
            // This repeats the state in which the helper starts, solved and with one pinpoint set
            // again, so that the count below matches the solve that is made to fail.
            ASSERT_TRUE(fit.Solve(c.order));
            array->SetPPC(0, pins[0]);
            const std::size_t first = AllocationLimit::Count();
            again ? fit->SolveTIAgain() : fit->SolveTI(c.order, 1);
            const std::size_t nbAllocations = AllocationLimit::Count() - first;
            // Each k lets k allocations pass and fails the next, which covers the solve from its
            // first allocation to its last.
            for (std::size_t k = 0; k < nbAllocations; ++k) {
                SCOPED_TRACE(k);
                ExpectToRunOutCleanly<FailingAllocation>(fit, *array, pins, c.order, again, k, loaded);
            }
        }
        // After all the failures the same solver, with the same array, must still solve.
        ASSERT_TRUE(fit.Solve(c.order));
        EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-9);
    }
}

TEST(PlateSolver, RemoveAllLeavesAnEmptyFunctionAndAUsableSolver) {
    const PlatePins pins = WavePins(JitteredUVGrid(9));
    PlateFit fit(WavePins(JitteredUVGrid(16, 2), 1));
    ASSERT_TRUE(fit.Solve(3));
    fit->RemoveAll();
    fit->SolveTIAgain();
    // Solving again without constraints counts as done, with a zero function, whereas a first
    // solve of an empty PlateFit is refused.
    EXPECT_TRUE(fit->IsDone());
    EXPECT_EQ(fit->GetNumberOfConstraints(), 0);
    EXPECT_EQ(fit.Function().Eval({0.5, 0.5}), KIVMathVector());

    fit.Load(PinArray(pins));
    // A null array is ignored: the count stays at the nine pinpoints loaded before it.
    fit.Load(KIVRef<KIVIMathPlatePPCArray>());
    EXPECT_FALSE(fit->IsDone());
    EXPECT_EQ(fit->GetNumberOfConstraints(), 9);
    ASSERT_TRUE(fit.Solve(2));
    EXPECT_LT(WorstMiss(fit.Function(), pins), 1e-10);
}

} // namespace
