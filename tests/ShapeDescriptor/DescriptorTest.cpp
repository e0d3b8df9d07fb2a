/*
 * Checks the shape descriptor of square and one-row images against a closed form, against moved
 * copies of one shape and against a plain reference computation. Coefficients are stored by radial
 * order n and then angular order m, at n * angular + m, and are divided by the first one. A run
 * that fails has to leave the stored result as it was.
 */
#include "Images.h"
#include "KIVMathConstants.h"

#include <gmock/gmock.h>

#include <functional>
#include <math.h>

using namespace support;
using testing::FloatNear;
using testing::Pointwise;

namespace {

constexpr int kSize = 32;

// An upright bar of 4 by 15 pixels with a foot that adds 7 by 3, 81 pixels in all. It has no
// symmetry that would make coefficients vanish, and it keeps clear of pixel (0, 0), which decides
// the background.
bool IsInL(int x, int y) {
    return x >= 4 && y >= 3 && ((x < 8 && y < 18) || (x < 15 && y < 6));
}

// The copy of the pixels gives SetImage the writable pointer it takes and keeps them alive until
// Run is over.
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
    // Index 12 is n = 1, m = 0. The integral of cos(pi r) r from 0 to 1 is -2 / pi^2, weighted by
    // 1 / pi; for n = 0 it is 1/2, weighted by 1 / (2 pi). The ratio of their sizes is 8 / pi^2,
    // about 0.81.
    EXPECT_NEAR(values[12], 8 / (KIVPI * KIVPI), 2e-3);
    // Angular orders above 0 vanish by the disc's symmetry, and n = 2, m = 0 because its integral
    // is zero. The small remainder comes from the pixels.
    for (int k = 1; k < 36; ++k) EXPECT_TRUE(k == 12 || values[k] < 3e-3) << k;
}

TEST(ShapeDescriptor, IgnoresPlacementAndPolarity) {
    const std::vector<float> original = Describe(DrawImage(kSize, IsInL), kSize);
    // Makes sure that an angular coefficient is really present; a descriptor of zeros would pass
    // the comparisons below.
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
    // For n = 2 and m = 3 the weight is 4 + 9 = 13, raised to half the exponent, here 1. The first
    // coefficient has weight 0 and is left alone.
    EXPECT_FLOAT_EQ(weighted[2 * 12 + 3], plain[2 * 12 + 3] / 13);
}

TEST(ShapeDescriptor, FailedRunKeepsTheStoredDescriptorAndItsSize) {
    KIVShapeDescriptorART2D descriptor;
    EXPECT_EQ(descriptor.Run(), 1);
    EXPECT_TRUE(ReadDescriptor(descriptor).empty());

    // The first pixel sets the background, so these images hold a shape of two pixels and of one;
    // the latter is refused.
    unsigned int twoPixels[] = {0, 1, 1}, onePixel[] = {0, 1, 0};
    descriptor.SetImage(twoPixels, 3, 1);
    ASSERT_EQ(descriptor.Run(), 0);
    const std::vector<float> stored = ReadDescriptor(descriptor);

    descriptor.SetImage(onePixel, 3, 1);
    // Asks for 200 coefficients, which must not change the size reported for the stored ones.
    descriptor.SetParameters(10, 20, 0);
    EXPECT_EQ(descriptor.Run(), 1);
    EXPECT_EQ(ReadDescriptor(descriptor), stored);
}

TEST(ShapeDescriptor, RefusesOrdersWhoseCountWouldBeTruncated) {
    unsigned int pixels[] = {0, 1, 1};
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels, 3, 1);
    // 255 * 257 = 65535 is the largest count that 16 bits hold.
    descriptor.SetParameters(255, 257, 0);
    ASSERT_EQ(descriptor.Run(), 0);
    const std::vector<float> stored = ReadDescriptor(descriptor);
    EXPECT_EQ(stored.size(), 65535u);
    // In 16 bits these counts would turn into 0, 24464 and 1, each of which could pass for a
    // usable size.
    for (const unsigned short orders : {256, 300, 65535}) {
        descriptor.SetParameters(orders, orders, 0);
        EXPECT_EQ(descriptor.Run(), 1) << orders;
        EXPECT_EQ(ReadDescriptor(descriptor), stored);
    }
}

/// The transform computed term by term, one cosine and sine for each pixel and coefficient, as stored descriptors were.
std::vector<float> DescribeTermByTerm(const std::vector<unsigned int>& pixels, int size, int radial, int angular,
                                      float exponent) {
    // The shape is whatever differs in kind from pixel 0, so a nonzero first pixel makes the zeros
    // the shape. At least one shape pixel is needed, as the sums are divided by their number.
    const bool shapeIsZero = pixels[0] != 0;
    std::vector<float> xs, ys;
    float sumX = 0, sumY = 0;
    // Columns outside, rows inside: float sums depend on the order of their terms, so swapping the
    // loops can change the last bits.
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if ((pixels[y * size + x] == 0) == shapeIsZero) {
                xs.push_back(float(x));
                ys.push_back(float(y));
                sumX += float(x);
                sumY += float(y);
            }
    const float count = float(xs.size()), cx = sumX / count, cy = sumY / count;
    float largest = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        xs[k] -= cx;
        ys[k] -= cy;
        largest = std::max(largest, xs[k] * xs[k] + ys[k] * ys[k]);
    }
    const float radius = sqrtf(largest);
    std::vector<float> re(radial * angular), im(radial * angular);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        float rho = sqrtf(xs[k] * xs[k] + ys[k] * ys[k]);
        // Scales the farthest pixel to 1. A single pixel has radius 0 and keeps rho 0.
        if (radius > 0) rho /= radius;
        const float theta = atan2f(ys[k], xs[k]), t = rho * 3.1415927f;
        for (int n = 0; n < radial; ++n)
            for (int m = 0; m < angular; ++m) {
                // The factors are 1 / (2 pi) for order 0 and 1 / pi for the others.
                const float rn = n == 0 ? 0.15915494f : cosf(float(n) * t) * 0.31830987f;
                const float a = float(m) * theta;
                re[n * angular + m] += cosf(a) * rn;
                im[n * angular + m] += sinf(a) * rn;
            }
    }
    std::vector<float> values(radial * angular);
    // For m = 0 all sines are zero, so the real part alone is the size of the first coefficient.
    const float first = std::abs(re[0]);
    for (int n = 0; n < radial; ++n)
        for (int m = 0; m < angular; ++m) {
            const int k = n * angular + m;
            float v = sqrtf(re[k] * re[k] + im[k] * im[k]);
            if (first > 0) v /= first;
            const float w = float(n * n + m * m);
            if (w > 0 && exponent != 0) v /= powf(w, exponent * 0.5f);
            values[k] = v;
        }
    return values;
}

TEST(ShapeDescriptor, KeepsTheBitsOfTheTermByTermSums) {
    for (const float exponent : {0.0f, 0.7f}) {
        const std::vector<unsigned int> pixels = DrawImage(kSize, IsInL);
        KIVShapeDescriptorART2D descriptor;
        descriptor.SetImage(const_cast<unsigned int*>(pixels.data()), kSize, kSize);
        // Different radial and angular counts expose a mixed-up index.
        descriptor.SetParameters(4, 7, exponent);
        ASSERT_EQ(descriptor.Run(), 0);
        // Compares without tolerance, so any change in precision or order of summation inside the
        // descriptor shows up here.
        EXPECT_EQ(ReadDescriptor(descriptor), DescribeTermByTerm(pixels, kSize, 4, 7, exponent)) << exponent;
    }
}

} // namespace
