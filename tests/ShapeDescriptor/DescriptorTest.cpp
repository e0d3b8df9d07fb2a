#include "Images.h"
#include "KIVMathConstants.h"

#include <gmock/gmock.h>

#include <functional>

using namespace support;
using testing::FloatNear;
using testing::Pointwise;

namespace {

constexpr int kSize = 32;

bool IsInL(int x, int y) {
    return x >= 4 && y >= 3 && ((x < 8 && y < 18) || (x < 15 && y < 6));
}

std::vector<float> Describe(std::vector<unsigned int> pixels, int size, float exponent = 0) {
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels.data(), size, size);
    descriptor.SetParameters(3, 12, exponent);
    EXPECT_EQ(descriptor.Run(), 0);
    return ReadDescriptor(descriptor);
}

TEST(ShapeDescriptor, DiscHasItsClosedForm) {
    const std::vector<float> values = Describe(DiscImage(256, 100), 256);
    ASSERT_EQ(values.size(), 36u);
    EXPECT_EQ(values[0], 1);
    EXPECT_NEAR(values[12], 8 / (KIVPI * KIVPI), 2e-3);
    for (int k = 1; k < 36; ++k) EXPECT_TRUE(k == 12 || values[k] < 3e-3) << k;
}

TEST(ShapeDescriptor, IgnoresPlacementAndPolarity) {
    const std::vector<float> original = Describe(DrawImage(kSize, IsInL), kSize);
    ASSERT_GT(original[2], 0.1);
    const std::pair<const char*, std::function<bool(int, int)>> variants[] = {
        {"shifted", [](int x, int y) { return IsInL(x - 9, y - 5); }},
        {"mirrored", [](int x, int y) { return IsInL(kSize - 1 - x, y); }},
        {"turned", [](int x, int y) { return IsInL(y, kSize - 1 - x); }},
        {"inverted", [](int x, int y) { return !IsInL(x, y); }},
    };
    for (const auto& [name, isShape] : variants)
        EXPECT_THAT(Describe(DrawImage(kSize, isShape), kSize), Pointwise(FloatNear(1e-5), original)) << name;
}

TEST(ShapeDescriptor, ExponentWeighsDownHigherOrders) {
    const std::vector<float> plain = Describe(DrawImage(kSize, IsInL), kSize);
    const std::vector<float> weighted = Describe(DrawImage(kSize, IsInL), kSize, 2);
    EXPECT_EQ(weighted[0], 1);
    EXPECT_FLOAT_EQ(weighted[2 * 12 + 3], plain[2 * 12 + 3] / 13);
}

TEST(ShapeDescriptor, FailedRunKeepsTheStoredDescriptorAndItsSize) {
    KIVShapeDescriptorART2D descriptor;
    EXPECT_EQ(descriptor.Run(), 1);
    EXPECT_TRUE(ReadDescriptor(descriptor).empty());

    unsigned int twoPixels[] = {0, 1, 1}, onePixel[] = {0, 1, 0};
    descriptor.SetImage(twoPixels, 3, 1);
    ASSERT_EQ(descriptor.Run(), 0);
    const std::vector<float> stored = ReadDescriptor(descriptor);

    descriptor.SetImage(onePixel, 3, 1);
    descriptor.SetParameters(10, 20, 0);
    EXPECT_EQ(descriptor.Run(), 1);
    EXPECT_EQ(ReadDescriptor(descriptor), stored);
}

TEST(ShapeDescriptor, RefusesToTruncateItsCount) {
    unsigned int pixels[] = {0, 1, 1};
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels, 3, 1);
    descriptor.SetParameters(257, 256, 0);
    ASSERT_EQ(descriptor.Run(), 0);
    EXPECT_TRUE(ReadDescriptor(descriptor).empty());
}

} // namespace
