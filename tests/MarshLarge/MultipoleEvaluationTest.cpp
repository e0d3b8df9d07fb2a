/*
 * Checks the fast evaluation of kernel sums against plain summation over all centres, within an
 * absolute error. KernelSum builds a function from given weights without solving anything, Product
 * evaluates it at many points in one batch, and Oracle keeps the plain sums to compare with. Fast
 * evaluation starts with ActivateFastEvaluation, which fixes the accuracy; UpdateFastCoef can then
 * tighten it, and new weights must take effect without another activation.
 */
#include "KIVFMMMultiEval.h"
#include "KIVMathMarshSolverPriv.h"
#include "MarshKernels.h"
#include "MarshProblems.h"
#include "MultipoleProblems.h"

#include <gtest/gtest.h>

namespace {

using namespace support;
using Points = std::vector<KIVMathPoint>;
using Function = KIVRef<KIVMathMarshFunctionImp>;
using Kernel = KIVRef<KIVMathMarshExternFunction>;

// Differs from 1 so that a scale applied twice or not at all changes the sums.
constexpr double kScale = 2;
constexpr double kConstantTerm = 0.7;

Kernel OfOrder(int order) {
    return kiv::CreateKernelOfOrder(order, {}, 0);
}

void SetWeights(const Function& function, const std::vector<double>& weights) {
    double* coefficients = nullptr;
    int count = 0, termCount = 0;
    function->GetCoefficients(coefficients, count, termCount);
    // Each centre owns three consecutive coefficients and only the first is set here. With 5
    // centres the weights go to 0, 3, 6, 9 and 12, and the constant to 15. There must be a weight
    // for each centre.
    for (int j = 0; j < count; ++j) coefficients[3 * j] = weights[j];
    coefficients[3 * count] = kConstantTerm;
    // No solver has produced these coefficients, so the function has to be declared valid by hand.
    function->ForceFunctionOK(true);
}

/// The function kConstantTerm + sum of weight phi(kScale |p - centre|).
Function KernelSum(const Kernel& kernel, Points centres, const std::vector<double>& weights) {
    KIVMathMarshFunctionImp::Setup setup;
    setup.kernel = kernel;
    setup.order = 1;
    KIVMarshFrame frame;
    frame.scale = kScale;
    for (KIVMathPoint& centre : centres) centre = frame.ToFrame(centre);
    const Function function = new KIVMathMarshFunctionImp(setup);
    function->SetSources(frame, centres, std::vector<KIVMarshOrders>(centres.size()));
    SetWeights(function, weights);
    return function;
}

std::vector<double> Product(const Function& function, const Points& points, int threads = 4) {
    std::vector<double> values(points.size());
    KIVFMMMultiEval evaluator(function.Get(), points.data(), values.data(), static_cast<int>(points.size()));
    evaluator.SetNbMaxThreads(threads);
    // A failure is recorded but does not end the test; the values are returned as they are.
    EXPECT_EQ(evaluator.Run(), 0);
    return values;
}

/// The plain sum at some of the centres.
class Oracle {
public:
    // Takes every stride-th centre as a sample but sums over all centres. For 20,000 centres and
    // stride 41 that is 488 samples, or about 10 million kernel values in place of 400 million.
    Oracle(const Kernel& kernel, const Points& centres, const std::vector<double>& weights, int stride) {
        for (std::size_t i = 0; i < centres.size(); i += stride) {
            double sum = kConstantTerm, phi = 0;
            for (std::size_t j = 0; j < centres.size(); ++j) {
                // The kernel takes a squared radius, so the scale enters squared too: a distance
                // of 0.5 is passed as 4 * 0.25 = 1. The centre itself is included, at radius 0.
                kernel->EvaluateRadial(kScale * kScale * centres[i].SquareDistanceTo(centres[j]), 0, &phi);
                sum += weights[j] * phi;
            }
            _samples.emplace_back(i, sum);
        }
    }

    /// The largest error of a product at the centres, and of single evaluations there.
    double Error(const Function& function, const Points& centres) const {
        const std::vector<double> product = Product(function, centres);
        double worst = 0;
        for (const auto& [i, sum] : _samples)
            for (const double value : {product[i], ValueAt(function.Get(), centres[i]).x})
                worst = Worst(worst, std::abs(value - sum));
        return worst;
    }

private:
    std::vector<std::pair<std::size_t, double>> _samples;
};

Points FlatLattice(int side) {
    Points points;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) points.emplace_back(1.0 * i / side, 1.0 * j / side, 0);
    return points;
}

TEST(MultipoleEvaluation, MeetsAnAbsoluteAccuracyOnUniformAndClusteredCentres) {
    const std::vector<double> weights = MixedWeights(20000, 100);
    for (const Points& centres : {RandomCube(20000), Clusters(20000)}) {
        const Oracle oracle(OfOrder(2), centres, weights, 41);
        const Function function = KernelSum(OfOrder(2), centres, weights);
        ASSERT_EQ(function->ActivateFastEvaluation(true, 1e-3, nullptr), 0);
        const double coarse = oracle.Error(function, centres);
        EXPECT_LE(coarse, 1e-3);
        EXPECT_GT(coarse, 1e-9); // else it is the plain sum

        // Tightens the accuracy without another activation. The oracle stays valid because the
        // weights have not changed.
        ASSERT_EQ(function->UpdateFastCoef(1e-6, nullptr), 0);
        EXPECT_LE(oracle.Error(function, centres), 1e-6);
    }
}

TEST(MultipoleEvaluation, MeetsItForEveryKernelAndAwkwardWeights) {
    // 3969 centres, the number in the flat lattice of side 63, so that each case can share the
    // weight vectors.
    constexpr int kCount = 63 * 63;
    constexpr double kAccuracy = 1e-5;
    std::vector<double> oneSign(kCount, 1.0 / kCount), spike(kCount), checkered(kCount);
    spike[77] = 1;
    // The lattice side is odd, so the sign alternates from row to row as well as along a row; an
    // even side would give stripes. 1985 weights of -1 and 1984 of 1 add up to just -1.
    for (int i = 0; i < kCount; ++i) checkered[i] = i % 2 ? 1 : -1; // every low moment nearly vanishes
    Points piled = FibonacciSphere(kCount);
    // 600 centres in one place cannot be separated by any subdivision of space, so a method that
    // splits until few are left must know when to stop.
    std::fill_n(piled.begin(), 600, piled[0]);

    const struct {
        const char* name;
        Kernel kernel;
        Points centres;
        std::vector<double> weights;
    } cases[] = {
        {"inverse multiquadric", OfOrder(0), Clusters(kCount), MixedWeights(kCount, 1)},
        {"multiquadric", kiv::CreateKernelOfOrder(1, 0.3, 0), RandomCube(kCount), MixedWeights(kCount, 10)},
        {"cubic, one sign", OfOrder(3), Clusters(kCount), oneSign},
        {"order 5", OfOrder(5), Clusters(kCount), MixedWeights(kCount, 1)},
        {"one weight", OfOrder(2), FibonacciSphere(kCount), spike},
        {"flat checkerboard", OfOrder(2), FlatLattice(63), checkered},
        {"coinciding centres", OfOrder(2), piled, oneSign},
        {"Wendland", CreateKIVMathMarshWedlandFunction(3, 0.4, 1), Clusters(kCount), MixedWeights(kCount, 100)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Oracle oracle(test.kernel, test.centres, test.weights, 7);
        const Function function = KernelSum(test.kernel, test.centres, test.weights);
        ASSERT_EQ(function->ActivateFastEvaluation(true, kAccuracy, nullptr), 0);
        // A compact kernel must agree with the plain sum to rounding, not merely to the accuracy
        // asked for.
        EXPECT_LE(oracle.Error(function, test.centres), test.kernel->IsCompact() ? 1e-12 : kAccuracy);
    }
}

TEST(MultipoleEvaluation, FollowsTheCoefficientsAndTheActivation) {
    const Points centres = Clusters(3000);
    const std::vector<double> weights = MixedWeights(3000, 10);
    const Oracle oracle(OfOrder(2), centres, weights, 7);
    const Function function = KernelSum(OfOrder(2), centres, weights);
    // Before activation this call succeeds and changes nothing: the function still gives the plain
    // sum.
    EXPECT_EQ(function->UpdateFastCoef(1, nullptr), 0);
    EXPECT_LE(oracle.Error(function, centres), 1e-12);

    // Other weights are in place during activation, so anything kept from them spoils the
    // comparison once the oracle's weights are set.
    SetWeights(function, MixedWeights(3000, 10, 2));
    ASSERT_EQ(function->ActivateFastEvaluation(true, 1e-6, nullptr), 0);
    ASSERT_EQ(function->UpdateFastCoef(1, nullptr), 0); // no looser than the activation
    SetWeights(function, weights);
    EXPECT_LE(oracle.Error(function, centres), 1e-6);
    // Exact equality: neither the thread count nor a count of 0 may change the order in which
    // terms are added.
    EXPECT_EQ(Product(function, centres, 0), Product(function, centres, 3));

    ASSERT_EQ(function->ActivateFastEvaluation(false, 0, nullptr), 0);
    EXPECT_LE(oracle.Error(function, centres), 1e-12);
    EXPECT_EQ(Product(function, centres, 0), Product(function, centres, 3));
}

TEST(MultipoleEvaluation, ServesADirectSolutionAnywhereAndSurvivesCloning) {
    constexpr double kAccuracy = 1e-2;
    Points probes = RandomCube(400, 2, -1, 2);
    // One probe lies far outside the data, where the accuracy must hold as well.
    probes.push_back({1e3, 0, 0});
    const KIVMathPlane mirror({-0.5, 0, 0}, KIVMathVector(1, 0.2, 0));
    for (const bool symmetric : {false, true}) {
        SCOPED_TRACE(symmetric);
        auto solver = DirectSolver(Pinpoints(RandomCube(700), Ripples));
        if (symmetric)
            solver->LoadSymPlane(&mirror);
        else
            solver->Load(Pinpoints({{KIVMathPoint(0.5, 0.5, 0.5), KIVMathVector(1, 0, 0), 1, 0, 0}}).Get());
        ASSERT_EQ(solver->SolveTI(2, 1e-9), 0);
        const auto clone = [](const KIVMathMarshFunction& original) {
            KIVMathMarshFunction* copy = nullptr;
            original.Clone(copy, 0);
            return Function(dynamic_cast<KIVMathMarshFunctionImp*>(copy));
        };
        const KIVMathMarshFunction* exact = solver->GetResult();
        Function fast = clone(*exact);
        ASSERT_EQ(fast->ActivateFastEvaluation(true, kAccuracy, nullptr), 0);
        // Assigning releases the first copy, so the second must carry its own fast data. The error
        // above 1e-10 below proves that the activation was carried over too.
        fast = clone(*fast);

        EXPECT_LE(MaxError(fast.Get(), probes, exact), kAccuracy);
        EXPECT_GT(MaxError(fast.Get(), probes, exact), 1e-10);
        // Derivatives must equal the exact ones to the last bit, so the approximation may touch
        // only the values.
        EXPECT_EQ(ValueAt(fast.Get(), probes[0], {0, 1, 0}), ValueAt(exact, probes[0], {0, 1, 0}));
        const std::vector<double> product = Product(fast, probes);
        for (std::size_t i = 0; i < probes.size(); ++i) ASSERT_NEAR(product[i], ValueAt(exact, probes[i]).x, kAccuracy);
    }
}

TEST(MultipoleEvaluation, SaysWhatItCannotDo) {
    // Offers only what the interface demands, to stand for a kernel that the fast method does not
    // know.
    struct Gaussian : KIVMathMarshExternFunction {
        int GetOrder() const override { return 0; }
        void EvaluateRadial(double squaredRadius, int, double* values) const override {
            *values = std::exp(-squaredRadius);
        }
    };
    const Function function = KernelSum(OfOrder(2), RandomCube(5), MixedWeights(5, 1));
    KIVMathMarshFunctionImp::Setup withMetric;
    withMetric.metric = new KIVMathMarshMetric(KIVMath3x3Matrix());
    for (const Function& refused :
         {KernelSum(new Gaussian, RandomCube(5), MixedWeights(5, 1)), function->CopyWith(withMetric)}) {
        EXPECT_FALSE(refused->CanUseFastEvaluation());
        EXPECT_EQ(refused->ActivateFastEvaluation(true, 1e-3, nullptr), 33);
    }

    // The callback asks to stop at its first call, so activation must give up with 110.
    const KIVRef<KIVMathProgressContext> stop = new KIVMathProgressContext([](double) { return true; }, 0, 1);
    EXPECT_EQ(function->ActivateFastEvaluation(true, 1e-3, stop.Get()), 110);
    EXPECT_EQ(function->ActivateFastEvaluation(true, std::nan(""), nullptr), 666);

    const KIVMathPoint nowhere(std::nan(""), 0, 0);
    double value = 0;
    // Activation must still succeed after the stopped and the refused attempt, so neither may
    // leave the function half prepared.
    ASSERT_EQ(function->ActivateFastEvaluation(true, 1e-3, nullptr), 0);
    // An undefined position gives 1, whereas a missing array on the next line gives 666.
    EXPECT_EQ(KIVFMMMultiEval(function.Get(), &nowhere, &value, 1).Run(), 1);
    EXPECT_EQ(KIVFMMMultiEval(function.Get(), nullptr, &value, 1).Run(), 666);
}

} // namespace
