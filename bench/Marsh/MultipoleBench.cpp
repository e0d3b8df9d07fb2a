/*
 * Times the product of a kernel matrix with a vector of weights, by fast evaluation or plainly.
 * The weights are written straight into the coefficients of the function, which is then brought up
 * to date and evaluated at its own centres. Some of the values of the last pass are compared with
 * a direct sum.
 */
#include "KIVFMMMultiEval.h"
#include "MarshKernels.h"
#include "MarshProblems.h"
#include "MultipoleProblems.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>

namespace {

using namespace support;

constexpr double kAccuracy = 1e-6; // the magnitudes of the weights add up to 1
constexpr int kCheckCount = 200;

/// Times one product as the conjugate gradient makes it: new weights, then the values at all the centres.
void Product(benchmark::State& state, bool fast) {
    const PeakMemory memory(state);
    const int count = static_cast<int>(state.range(0));
    const std::vector<KIVMathPoint> centres = FibonacciSphere(count);
    std::vector<double> weights = MixedWeights(count, 1), values(count);

    KIVMathMarshFunctionImp::Setup setup;
    setup.kernel = kiv::CreateKernelOfOrder(2, {}, 0);
    KIVMathMarshFunctionImp function(setup);
    function.SetSources({}, centres, std::vector<KIVMarshOrders>(count));
    function.ActivateFastEvaluation(fast, kAccuracy, nullptr);
    double* coefficients = nullptr;
    int centreCount = 0, termCount = 0;
    function.GetCoefficients(coefficients, centreCount, termCount);

    for (auto _ : state) {
        // A weight goes into the first of every three coefficients. Flipping the signs gives new
        // weights in each pass but keeps their magnitudes, and so the scale of the error. The
        // array weights keeps what the last pass used, for the check.
        for (int j = 0; j < count; ++j) coefficients[3 * j] = weights[j] = -weights[j];
        // Must follow the writing of the coefficients and precede the evaluation, which would
        // otherwise work from the former weights.
        function.UpdateFastCoef(kAccuracy, nullptr);
        function.ForceFunctionOK(true);
        KIVFMMMultiEval(&function, centres.data(), values.data(), count).Run();
    }

    double worst = 0;
    // Of 50,000 values every 250th is checked. The count must be at least kCheckCount, or the step
    // would be 0 and the loop endless.
    for (int i = 0; i < count; i += count / kCheckCount) {
        double sum = 0;
        for (int j = 0; j < count; ++j) sum -= weights[j] * centres[i].DistanceTo(centres[j]);
        worst = Worst(worst, std::abs(values[i] - sum));
    }
    if (!(worst <= kAccuracy)) state.SkipWithError("the product is not accurate enough");
}
BENCHMARK_CAPTURE(Product, fast, true)->Name("Marsh/Multipole")->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Product, plain, false)->Name("Marsh/PlainProduct")->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
