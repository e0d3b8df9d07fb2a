/*
 * Times the shape descriptor on the image of a disc, set once and run in every pass, then checks
 * the last values.
 */
#include "Images.h"
#include "KIVMathConstants.h"

#include <benchmark/benchmark.h>

namespace {

void Disc(benchmark::State& state) {
    const auto size = static_cast<unsigned short>(state.range(0));
    std::vector<unsigned int> pixels = support::DiscImage(size, 0.4 * size);
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels.data(), size, size);
    for (auto _ : state) descriptor.Run();

    const std::vector<float> values = support::ReadDescriptor(descriptor);
    // There must be 36 values, and the one at index 12 must lie within 0.05 of 8 / pi^2, about
    // 0.811.
    if (values.size() != 36 || !(std::abs(values[12] - 8 / (KIVPI * KIVPI)) < 0.05))
        state.SkipWithError("not the descriptor of a disc");
}
BENCHMARK(Disc)->Name("Descriptor/Disc")->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

} // namespace
