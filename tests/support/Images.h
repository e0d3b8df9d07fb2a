#pragma once

#include "KIVShapeDescriptorART2D.h"

#include <cmath>
#include <memory>
#include <vector>

namespace support {

/// A square image whose pixel (x, y) is isShape(x, y).
template <class Predicate>
std::vector<unsigned int> DrawImage(int size, Predicate isShape) {
    std::vector<unsigned int> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(isShape(x, y));
    return pixels;
}

inline std::vector<unsigned int> DiscImage(int size, double radius) {
    return DrawImage(size, [=](int x, int y) { return std::hypot(x - size / 2.0, y - size / 2.0) <= radius; });
}

/// What GetDescriptor hands out; empty when it fails.
inline std::vector<float> ReadDescriptor(KIVShapeDescriptorART2D& descriptor) {
    float* values = nullptr;
    unsigned short count = 0;
    if (descriptor.GetDescriptor(values, count) != 0) return {};
    const std::unique_ptr<float[]> owner(values);
    return {values, values + count};
}

} // namespace support
