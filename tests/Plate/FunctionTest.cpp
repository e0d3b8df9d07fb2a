/*
 * Checks the plate kernel, the functions that sum it over centres, the int and double arrays they
 * are stored in, and the quick functions that follow them within a tolerance. Functions come from
 * a solved PlateFit, from RandomPlate or from a PlateData filled by hand, and comparing two
 * PlateData shows whether a function changed. The damage tests alter a copy of a good stored form
 * and expect either a refusal or a function that still evaluates. A quick function gives zero once
 * the function it came from is unsolved or gone.
 */
#include "KIVMathPlateKernel.h"
#include "PlateChecks.h"

#include <functional>
#include <span>
#include <thread>

using namespace support;

namespace {

constexpr int kOutOfRange = KIVMathInputError::kOutOfRange;

// The pointer starts as null, so a Clone that hands nothing out gives an empty reference;
// IsAReadOnlyViewOfItsFunction relies on that.
KIVRef<KIVMathPlateFunction> CloneOf(const KIVMathPlateFunction& function) {
    KIVMathPlateFunction* copy = nullptr;
    function.Clone(copy);
    return copy;
}

// The solved function belongs to the local fit and would go with it, so a clone is returned. A
// failed solve is reported but does not stop the caller, which then gets a clone of the unsolved
// function.
KIVRef<KIVMathPlateFunction> SolvedWave(int order, const PlatePins& pins) {
    PlateFit fit(pins);
    EXPECT_TRUE(fit.Solve(order));
    return CloneOf(fit.Function());
}

// Nine points with a value and two first derivatives each make 27 centres, and order 3 adds six
// monomials, so there are 33 coefficients. Tests of the stored form count on these numbers.
KIVRef<KIVMathPlateFunction> SmallHermiteWave() {
    return SolvedWave(3, WavePins(JitteredUVGrid(9), 1));
}

// Three values are pinned as numbers, then each derivative is checked against a central difference
// of the one below it in x, and against its mirror image.
TEST(PlateKernel, MatchesExactDifferentiation) {
    const KIVMathVector2D d(0.3, -0.7);
    // With s = 0.09 + 0.49 = 0.58, the order 3 kernel is -s^2 log s; differentiated twice in x and
    // once in y it gives 5.3495 + 1.7379 = 7.0875 here.
    EXPECT_NEAR(KIVMathPlateKernel(3).KernelDerivative(d, 2, 1), 7.08745885201, 1e-10);
    EXPECT_NEAR(KIVMathPlateKernel(4).KernelDerivative(d, 3, 3), -140.72901718, 1e-8);
    EXPECT_NEAR(KIVMathPlateKernel(5).KernelDerivative(d, 4, 2), -1710.46531024, 1e-7);

    constexpr double h = 1e-5;
    // Indexed by i, the highest j for which a derivative is expected: (4, 3) is compared with a
    // difference, while (4, 4) has to be zero.
    const std::array highestJ{6, 5, 5, 4, 3, 2, 0};
    for (int order = 1; order <= 10; ++order) {
        KIVMathPlateKernel kernel(order);
        for (int i = 1; i <= 6; ++i) {
            for (int j = 0; j <= 6; ++j) {
                SCOPED_TRACE(testing::Message() << order << ": " << i << ' ' << j);
                const double value = kernel.KernelDerivative(d, i, j);
                const double difference = kernel.KernelDerivative({d.x + h, d.y}, i - 1, j) -
                                          kernel.KernelDerivative({d.x - h, d.y}, i - 1, j);
                // The tolerance is a fraction of the value itself, so where 0 is expected nothing
                // but an exact 0 passes.
                EXPECT_NEAR(value, j <= highestJ[i] ? difference / (2 * h) : 0, 1e-6 * std::abs(value));
                // The kernel depends on the squared distance, so swapping the coordinates together
                // with the orders must not change it.
                EXPECT_NEAR(value, kernel.KernelDerivative({d.y, d.x}, j, i), 1e-10 * std::abs(value));
            }
        }
    }
    // At an offset this close to zero an order of 7 gives 0, whereas at d the same order throws.
    EXPECT_EQ(KIVMathPlateKernel(2).KernelDerivative({1e-11, 0}, 7, 0), 0);
    EXPECT_THAT([&] { KIVMathPlateKernel(2).KernelDerivative(d, 0, 7); }, ThrowsInputError(kOutOfRange));
}

TEST(PlateFunction, DerivativesMatchCentralDifferences) {
    constexpr double h = 1e-5;
    const PlatePoints centres = JitteredUVGrid(25);
    for (int order = 2; order <= 5; ++order) {
        const auto function = SolvedWave(order, WavePins(centres, order / 2));
        // The points keep clear of the centres: at order 2 with first derivative constraints, a
        // second derivative of the function is a third derivative of s log s, which is unbounded
        // at a centre.
        for (const KIVMathPoint2D uv : {KIVMathPoint2D(0.2, 0.4), {0.6, 0.8}, {0.8, 0.2}}) { // corners of the cells
            for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
                for (const KIVMathVector2D step : {KIVMathVector2D(h, 0), {0, h}}) {
                    // The comparison adds one to the order along the axis of the step, so i and j
                    // here are the orders that get differenced below.
                    const KIVMathVector exact = function->EvalDerivative(uv, i + (step.x > 0), j + (step.y > 0));
                    const KIVMathVector change =
                        function->EvalDerivative(uv + step, i, j) - function->EvalDerivative(uv + -step, i, j);
                    EXPECT_THAT(change / (2 * h), IsWithin(1e-5 * exact.Norm(), exact)) << order << ": " << i << j;
                }
            }
        }
    }
}

TEST(PlateFunction, PolynomialPartAndOrdersOutOfRange) {
    PlateData data(3, {{{0, 0}, {1, 1, 1}}});
    // The one centre takes doubles 20 to 22, so the x coefficients of the six monomials start at
    // 23, three apart, with the power of v running fastest.
    for (int k = 0; k < 6; ++k) data.doubles[23 + 3 * k] = k + 1; // 1 + 2v + 3v^2 + 4u + 5uv + 6u^2
    const auto function = data.Function();
    // Away from the centre an order of 7 is refused; a negative order is refused even at the
    // centre. At the centre itself a huge order gives zero, as both the kernel and the polynomial
    // vanish.
    EXPECT_THAT([&] { function->EvalDerivative({1, 1}, 7, 0); }, ThrowsInputError(kOutOfRange));
    EXPECT_THAT([&] { function->EvalDerivative({0, 0}, 0, -1); }, ThrowsInputError(kOutOfRange));
    EXPECT_EQ(function->EvalDerivative({0, 0}, 1000, 0), KIVMathVector());

    function->SetPolynomialOnly(true);
    // 1 + 2*100 + 3*10000 + 4*10 + 5*10*100 + 6*100 = 35841; the kernel term must add nothing.
    EXPECT_EQ(function->Eval({10, 100}), KIVMathVector(35841, 0, 0));
    // The clone has to keep the polynomial-only setting. The u derivative is 4 + 5*100 + 12*10 =
    // 624.
    EXPECT_EQ(CloneOf(*function)->EvalDerivative({10, 100}, 1, 0), KIVMathVector(624, 0, 0));
    // With the kernel left out, an order of 12 no longer throws and simply differentiates the
    // polynomial to zero.
    EXPECT_EQ(function->EvalDerivative({10, 100}, 12, 0), KIVMathVector());
}

TEST(PlateFunction, TransformationActsOnValuesAsVectors) {
    const auto function = SmallHermiteWave(), turned = CloneOf(*function);
    // The values are displacements, so the rotation applies and the translation (5, 6, 7) must not
    // show up in the result.
    const KIVMathTransformation motion(Random().Rotation(), {5, 6, 7});
    turned->ApplyTransformation(&motion);
    // A null transformation leaves the function as it is; otherwise the rotation expected below
    // would no longer match.
    turned->ApplyTransformation(nullptr);
    EXPECT_THAT(turned->Eval({0.3, 0.6}), IsWithin(1e-12, motion.GetMatrix() * function->Eval({0.3, 0.6})));
}

TEST(PlateFunction, StoredFormIsBitExact) {
    const auto function = SmallHermiteWave();
    const PlateData data(*function);
    // In order after the leading 1: order 3, 27 centres, 33 coefficients, the done flag and the
    // highest constraint order 1.
    EXPECT_THAT(std::vector(data.ints.begin(), data.ints.begin() + 10),
                testing::ElementsAre(1, 3, 27, 33, 1, 1, 1, 1, 1, 1));
    const auto read = data.Function();
    EXPECT_EQ(PlateData(*read), data);
    // A gap of exactly 0 in a mixed derivative shows that the function read back computes with the
    // same bits, beyond storing them.
    EXPECT_EQ(WorstGap(*read, *function, JitteredUVGrid(25, 2), 1, 1), 0);

    const KIVRef<KIVMathPlateFunction> empty = CreateKIVMathPlateFunction();
    // A new function is not done, and Reset at the end of the first pass makes it done. Both
    // states evaluate to zero and have to survive the round trip, so the flag is the one int that
    // differs.
    for (const int done : {0, 1}) {
        const PlateData form(*empty);
        EXPECT_THAT(form.ints, testing::ElementsAre(1, 0, 0, 0, done, 0, 0, 0, 0, 0));
        EXPECT_EQ(form.doubles, std::vector(20, 1.0));
        EXPECT_EQ(PlateData(*form.Function()), form);
        EXPECT_EQ(empty->Eval({1, 2}), KIVMathVector());
        empty->Reset();
    }
}

TEST(PlateFunction, RefusesDamagedData) {
    const PlateData good(*SmallHermiteWave());
    const auto function = good.Function();
    // A call without arrays is refused and leaves the contents alone, unlike refused damaged data,
    // after which the function evaluates to zero.
    EXPECT_FALSE(function->SetData(0, 0, nullptr, nullptr));
    EXPECT_EQ(PlateData(*function), good);

    // A NaN at the end of the doubles, a huge scale in u and a zero scale in v.
    std::vector<std::function<void(PlateData&)>> damages = {[](PlateData& d) { d.doubles.back() = NAN; },
                                                            [](PlateData& d) { d.doubles[1] = 1e300; },
                                                            [](PlateData& d) { d.doubles[11] = 0; }};
    // Fresh vectors, so that the sanitizer sees a read past the end.
    for (std::size_t n = 1; n < good.ints.size(); ++n)
        damages.emplace_back([n](PlateData& d) { d.ints = std::vector(d.ints.data(), d.ints.data() + n); });
    for (std::size_t n = 1; n < good.doubles.size(); ++n)
        damages.emplace_back([n](PlateData& d) { d.doubles = std::vector(d.doubles.data(), d.doubles.data() + n); });
    // Pairs of an index into the ints and the value put there. Several are plausible alone but
    // contradict the rest: order 4 needs 27 + 10 = 37 coefficients instead of 33, and a highest
    // constraint order of 0 disagrees with centres that carry first derivatives. From index 10 on
    // come the two derivative orders of each centre.
    const std::pair<int, int> fields[] = {{0, 2},   {1, -1},       {1, 11}, {1, 4},  {2, -1}, {2, INT_MAX},
                                          {3, 32},  {3, INT_MAX},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
                                          {10, -1}, {11, INT_MAX}, {10, 9}, {12, 7}, {10, 6}, {5, 0}};
    for (const auto& field : fields)
        damages.emplace_back([field](PlateData& d) { d.ints[field.first] = field.second; });
    for (std::size_t i = 0; i < damages.size(); ++i) {
        PlateData damaged = good;
        damages[i](damaged);
        // The good data are loaded again each time, so that the zero expected below comes from
        // this refusal and not from the one before.
        ASSERT_TRUE(good.WriteTo(*function));
        EXPECT_FALSE(damaged.WriteTo(*function)) << i;
        EXPECT_EQ(function->Eval({0.5, 0.5}), KIVMathVector()) << i;
    }
}

TEST(PlateFunction, DataWithAFlippedByteAreRefusedOrUsable) {
    const PlateData good(*SmallHermiteWave());
    Random random;
    int nbAccepted = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        PlateData damaged = good;
        // Odd trials damage the ints and even ones the doubles, so the much longer double array
        // does not draw nearly all the flips.
        const std::span<std::byte> bytes = trial % 2 ? std::as_writable_bytes(std::span(damaged.ints))
                                                     : std::as_writable_bytes(std::span(damaged.doubles));
        // Between 1 and 255, never 0, so the exclusive or changes the byte in each trial.
        const std::byte flip{static_cast<unsigned char>(1 + random.Index(255))};
        bytes[random.Index(static_cast<int>(bytes.size()))] ^= flip;
        const auto function = damaged.Function();
        if (!function) continue;
        ++nbAccepted;
        // What was accepted must also be accepted again after being written out, or a function
        // could be read but not passed on.
        EXPECT_TRUE(PlateData(*function).Function()) << trial;
        // A flipped derivative order of a centre can push the total past what the kernel offers,
        // so an out-of-range error is allowed here. Another kind of exception is not caught and
        // fails the test.
        try {
            function->EvalDerivative({0.4, 0.7}, 1, 0);
            KIVRef(function->CreateQuickFunction(0.1))->EvalDerivative({3, 2}, 1, 0);
        } catch (const KIVMathInputError& error) {
            EXPECT_EQ(error.GetId(), kOutOfRange) << trial;
        }
    }
    // Without this the test would also pass if each damaged form were refused and nothing had been
    // evaluated.
    EXPECT_GT(nbAccepted, 0);
}

// Mixes values near the limits of orders and counts with small changes of the old value. Flipping
// bit 0x100 leaves the low byte alone, which matters for the done flag: 257 still reads as done.
// The result can equal the old value.
int DamagedInt(int value, Random& random) {
    const int choices[] = {-1, 0, 1, 2, 6, 7, 9, 10, value ^ 1, value ^ 0x100, INT_MAX, INT_MIN, random.Index(64)};
    return choices[random.Index(std::ssize(choices))];
}

// Half of the draws replace the value and half scale it. Scaling by 1e150 keeps a square finite
// but overflows a cube, and 5e-324 is the smallest positive double, whose inverse overflows.
double DamagedDouble(double value, Random& random) {
    const double absolute[] = {NAN, INFINITY, -INFINITY, 0, 5e-324, 1e-300, 1e150, 1e300, -1e300};
    const double relative[] = {-1, 1e-150, 1e150, random.Uniform(-10, 10)};
    return random.Index(2) ? absolute[random.Index(std::ssize(absolute))]
                           : value * relative[random.Index(std::ssize(relative))];
}

/// The promise of SetData, read from the stored form: at the points whose scaled coordinates are at most ten times the
/// largest scaled centre coordinate (and at most ten), Eval neither throws nor overflows, nor does EvalDerivative
/// below the continuity unless the highest constraint order plus its own exceeds 6 along one axis, which takes an
/// order of 6 or more. The centres' own orders are not read: a damaged one must not excuse a throw.
void ExpectEvaluableWithinReach(const KIVMathPlateFunction& function, const PlateData& data, Random& random) {
    const int order = data.ints[1], n = data.ints[2], nbCoefs = data.ints[3], highestConstraint = data.ints[5];
    // Only the low byte of the flag counts, so a stored 0x100 means not done.
    const bool isDone = (data.ints[4] & 0xFF) != 0;
    // These stand for a function that is not done, whose scales and centres are not read: the
    // points then lie within ten of the origin.
    double farthest = 1, uScale = 1, vScale = 1;
    if (isDone) {
        uScale = data.doubles[1];
        vScale = data.doubles[11];
        // The centres follow the 20 scale entries and the three doubles of each coefficient, two
        // coordinates each. They are stored already scaled, so the scales do not enter the
        // maximum.
        const std::span centres(data.doubles.data() + 20 + 3 * std::ptrdiff_t{nbCoefs}, 2 * std::size_t(n));
        for (const double coordinate : centres) farthest = std::max(farthest, std::abs(coordinate));
    }
    const double reach = 10 * farthest;
    // For order 3 with first derivative constraints this is 6 - 1 - 3 = 2, so the loops below try
    // total orders 0 and 1.
    const int continuity = 2 * order - highestConstraint - 3;
    for (int k = 0; k < 100; ++k) {
        // The reach is in scaled coordinates, and dividing by the scales brings the point back to
        // those that Eval takes.
        const KIVMathPoint2D uv(random.Uniform(-reach, reach) / uScale, random.Uniform(-reach, reach) / vScale);
        KIVMathVector value;
        // A failed ASSERT leaves this helper but not the loop of its caller, so the later trials
        // still run.
        ASSERT_NO_THROW(value = function.Eval(uv));
        ASSERT_TRUE(value.IsFinite()) << uv.x << ' ' << uv.y;
        // Derivatives are tried at the first three points; the other 97 check the value alone.
        for (int i = 0; k < 3 && i <= 6 - highestConstraint; ++i) {
            for (int j = 0; i + j < continuity && j <= 6 - highestConstraint; ++j) {
                ASSERT_NO_THROW(value = function.EvalDerivative(uv, i, j));
                ASSERT_TRUE(value.IsFinite()) << i << ' ' << j;
            }
        }
    }
}

TEST(PlateFunction, DataWithTwoDamagedValuesAreRefusedOrEvaluable) {
    // The second form has continuity 12 - 2 - 3 = 7, so there the limit of 6 - 2 = 4 per axis cuts
    // the derivative loops, which it does not do for the first.
    const PlateData goods[] = {PlateData(*SmallHermiteWave()),
                               PlateData(*SolvedWave(6, WavePins(JitteredUVGrid(25), 2)))};
    for (const PlateData& good : goods) EXPECT_EQ(PlateData(*good.Function()), good);
    Random random(17);
    int nbAccepted = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        SCOPED_TRACE(trial);
        PlateData damaged = goods[trial % 2];
        // Two independent changes, a third of them in the ints. They can meet the flaws that a
        // single change cannot, such as two values that are wrong but agree with each other.
        for (int k = 0; k < 2; ++k) {
            if (random.Index(3) == 0) {
                int& value = damaged.ints[random.Index(std::ssize(damaged.ints))];
                value = DamagedInt(value, random);
            } else {
                double& value = damaged.doubles[random.Index(std::ssize(damaged.doubles))];
                value = DamagedDouble(value, random);
            }
        }
        const auto function = damaged.Function();
        if (!function) continue;
        ++nbAccepted;
        ExpectEvaluableWithinReach(*function, damaged, random);
    }
    // More than a tenth of the trials must get through, or the evaluation has hardly been tested.
    EXPECT_GT(nbAccepted, 100);
}

/// Among the centres, around them and far away.
PlatePoints Queries() {
    PlatePoints points = JitteredUVGrid(100, 3);
    // This grid is three wide and moved by -1 along both axes, which takes the queries outside the
    // unit square on each side.
    for (const KIVMathPoint2D& uv : JitteredUVGrid(49, 4, 3)) points.emplace_back(uv.x - 1, uv.y - 1);
    return points;
}

TEST(PlateQuickFunction, FollowsASolvedFunction) {
    // Indexed by the total derivative order: the error may be ten tolerances in a first derivative
    // and 500 in a second.
    constexpr double kAllowance[] = {1, 10, 500};
    for (int order = 2; order <= 4; ++order) {
        const auto exact = SolvedWave(order, WavePins(JitteredUVGrid(400)));
        for (const double tolerance : {1e-3, 1e-6, 1e-9}) {
            const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(tolerance);
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; i + j <= 2; ++j)
                    EXPECT_LE(WorstGap(*quick, *exact, Queries(), i, j), kAllowance[i + j] * tolerance)
                        << "order " << order << ", tolerance " << tolerance << ", derivative " << i << j;
            // An exact match everywhere would mean that the quick function had merely summed the
            // centres, and the bounds above would prove nothing.
            EXPECT_GT(WorstGap(*quick, *exact, Queries()), 0) << "no expansion was used";
            // At a total order of 3 the quick function has to give the very bits of the exact one,
            // so no approximation may enter.
            EXPECT_EQ(WorstGap(*quick, *exact, Queries(), 2, 1), 0);
        }
    }
}

TEST(PlateQuickFunction, FollowsDerivativeCentresAndEveryOrder) {
    const struct {
        int order, maxCentreOrder;
        double tolerance, bound;
    } cases[] = {{3, 1, 1e-6, 1e-6}, {4, 1, 1e-9, 1e-9}, {4, 2, 1e-6, 1e-6},
                 {1, 0, 1e-6, 1e-6}, {2, 0, 0, 1e-13},   {9, 1, 1e-6, 1e-6}};
    for (const auto& c : cases) {
        const auto exact = RandomPlate(c.order, 400, c.maxCentreOrder);
        const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(c.tolerance);
        // Order 9 stays on the first grid of Queries: its kernel s^8 log s grows steeply with
        // distance, to some 3.5e7 at s = 8. The tolerance of 0 at order 2 leaves a bound for
        // rounding alone.
        EXPECT_LE(WorstGap(*quick, *exact, c.order < 9 ? Queries() : JitteredUVGrid(100, 3)), c.bound) << c.order;
    }
}

TEST(PlateQuickFunction, CopesWithTightClustersAndHugeCoordinates) {
    // The centres lie on v = 0: first 400 at a single point, then in a tiny interval, then at
    // 1e17. There doubles are 16 apart, so offsets up to 20 round to 0 or 16 and the centres share
    // two places.
    for (const auto& [offset, width] : {std::pair{0.0, 0.0}, {0.0, 0.0012}, {1e17, 20.0}}) {
        PlatePins centres;
        for (const auto& uv : JitteredUVGrid(400, 1, width)) centres.push_back({{offset + uv.x, 0}, {1, 0, 0}});
        const auto exact = PlateData(5, centres).Function();
        const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(0);
        const KIVMathPoint2D uv(offset, width * 0.75);
        EXPECT_THAT(quick->Eval(uv), IsWithin(1e-10 * exact->Eval(uv).Norm(), exact->Eval(uv))) << width;
    }
}

TEST(PlateQuickFunction, IsAReadOnlyViewOfItsFunction) {
    const auto exact = SmallHermiteWave();
    const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(1e-3);
    // Neither Reset nor SetData may reach the function behind the view; the equal stored forms
    // below show that both left it alone.
    quick->Reset();
    EXPECT_FALSE(PlateData(*exact).WriteTo(*quick));
    EXPECT_FALSE(CloneOf(*quick));
    EXPECT_EQ(PlateData(*quick), PlateData(*exact));
    // 2 * 3 - 3 - 1 = 2, the continuity of the function behind it.
    EXPECT_EQ(quick->GetContinuity(), 2);
    EXPECT_EQ(quick->CreateQuickFunction(1e-3), nullptr);
    // A view with a finer tolerance can be made from a coarse one, and it is held to the exact
    // function, so it must not inherit the error of 1e-3.
    EXPECT_LT(WorstGap(*KIVRef(quick->CreateQuickFunction(1e-9)), *exact, Queries()), 1e-9);
    for (const double tolerance : {-1.0, double(NAN)}) EXPECT_EQ(exact->CreateQuickFunction(tolerance), nullptr);
    EXPECT_THAT([&] { quick->EvalDerivative({}, -1, 1); }, ThrowsInputError(kOutOfRange));
}

TEST(PlateQuickFunction, SharesItsFunctionBetweenThreads) {
    const auto exact = RandomPlate(3, 100);
    const KIVRef<KIVMathPlateFunction> quick = exact->CreateQuickFunction(1e-6);
    const double alone = WorstGap(*quick, *exact, Queries());
    // Declared last, so the threads are joined before the functions and the number they refer to
    // go away.
    std::array<std::jthread, 2> threads;
    // Both threads repeat the queries made alone, and equal gaps to the last bit mean that neither
    // disturbed the other.
    for (auto& thread : threads) thread = std::jthread([&] { EXPECT_EQ(WorstGap(*quick, *exact, Queries()), alone); });
}

TEST(PlateQuickFunction, IsZeroWithoutASolution) {
    const KIVMathPoint2D uv(0.3, 0.3);
    EXPECT_EQ(KIVRef(RandomPlate(10, 4)->CreateQuickFunction(1e-3))->Eval(uv), KIVMathVector());

    // Declared outside the block so that it outlives the fit whose function it follows.
    KIVRef<KIVMathPlateFunction> quick;
    {
        PlateFit fit;
        fit->RemoveAll();
        EXPECT_EQ(KIVRef(fit.Function().CreateQuickFunction(1e-3))->Eval(uv), KIVMathVector());
        fit.Load(PinArray(WavePins(JitteredUVGrid(9))));
        ASSERT_TRUE(fit.Solve(2));
        quick = fit.Function().CreateQuickFunction(1e-3);
        EXPECT_NE(quick->Eval(uv), KIVMathVector());
        // Loading more pinpoints makes the solution stale, and the quick function made earlier has
        // to notice and give zero.
        fit.Load(PinArray(WavePins(JitteredUVGrid(16, 2))));
        EXPECT_EQ(quick->EvalDerivative(uv, 1, 0), KIVMathVector());
        // Solved again, so that the zero after the block is due to the end of the fit and not to
        // the load above.
        ASSERT_TRUE(fit.Solve(2));
    }
    EXPECT_EQ(quick->Eval(uv), KIVMathVector());
}

} // namespace
