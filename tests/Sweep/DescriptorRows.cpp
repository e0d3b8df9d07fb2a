#include "Images.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// A row of one pixel for each point, set where the patch is high. The exponent carries the input's bad numbers.
Outcome Describe(const Input& input) {
    std::vector<unsigned int> pixels;
    double exponent = 0;
    for (const KIVMathPoint& point : input.points) {
        pixels.push_back(point.z > 0.15 * input.size);
        exponent -= point.z / input.Count();
    }
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels.data(), input.Count(), 1);
    descriptor.SetParameters(3, 12, static_cast<float>(exponent));
    if (descriptor.Run() != 0) return kRefused;
    const std::vector<float> values = support::ReadDescriptor(descriptor);
    return std::vector<double>(values.begin(), values.end());
}

void MisuseDescriptor(const Input&) {
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(nullptr, 4, 4);
    EXPECT_EQ(descriptor.Run(), 1);

    unsigned int pixels[] = {0, 1, 1};
    descriptor.SetImage(pixels, 3, 1);
    descriptor.SetParameters(0, 12, 0);
    EXPECT_EQ(descriptor.Run(), 1);
    EXPECT_TRUE(support::ReadDescriptor(descriptor).empty());
}

const Rows kRows{{"ShapeDescriptor", Describe, MisuseDescriptor}};

} // namespace
} // namespace sweep
