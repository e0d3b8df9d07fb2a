/*
 * Turns a two-tone image into a vector of magnitudes that describes the outline and filling of its
 * shape. The setters only store their arguments; Run then lists the shape's pixels, centres them
 * on their centroid, projects them on cosine rings times angular harmonics, and keeps the
 * normalised magnitudes, which GetDescriptor copies out. Centring removes the position, dividing
 * by the radius the size, and taking magnitudes the rotation, up to the pixel grid. A Run that
 * returns 1 leaves the previous descriptor in place.
 */
#include "KIVShapeDescriptorART2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

// Single-precision sums depend on their order, and stored descriptors on the sums: keep every loop's order.
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kOneOverPi = 0.31830987f;
constexpr float kOneOverTwoPi = 0.15915494f;
// With 16-bit counts, orders of 255 by 257 give 65535 entries and just fit, while 256 by 256 give
// 65536 and make Run return 1.
constexpr std::size_t kMaxEntries = std::numeric_limits<unsigned short>::max();

struct Pixel {
    float x;
    float y;
};

/// Entry n * angular order + m of each array belongs to the basis function (n, m).
struct Transform {
    std::vector<float> real;
    std::vector<float> imaginary;
};

// The pixel at (0, 0) is taken as background: if it is 0 the shape is the non-zero pixels,
// otherwise the zero ones. A uniform image therefore gives an empty list.
std::vector<Pixel> FindShape(const unsigned int* image, std::size_t width, std::size_t height) {
    const bool shapeIsZero = image[0] != 0;
    std::vector<Pixel> shape;
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t y = 0; y < height; ++y)
            if ((image[y * width + x] == 0) == shapeIsZero) shape.push_back({float(x), float(y)});
    return shape;
}

/// Moves the centroid to the origin and returns the largest distance from it.
float Centre(std::vector<Pixel>& shape) {
    // Needs a non-empty shape, since the sums are divided by its size; Run ensures this.
    Pixel sum{0, 0};
    for (const Pixel& pixel : shape) sum = {sum.x + pixel.x, sum.y + pixel.y};
    const Pixel centroid{sum.x / float(shape.size()), sum.y / float(shape.size())};

    float squareRadius = 0;
    for (Pixel& pixel : shape) {
        pixel = {pixel.x - centroid.x, pixel.y - centroid.y};
        squareRadius = std::max(squareRadius, pixel.x * pixel.x + pixel.y * pixel.y);
    }
    return std::sqrt(squareRadius);
}

// Each pixel adds cos(n pi rho) / pi times the harmonic m of its angle, with rho scaled to 0 at
// the centroid and 1 at the farthest pixel. Order n = 0 is the constant 1 / (2 pi).
Transform SumBasis(const std::vector<Pixel>& shape, float radius, std::size_t radialOrder, std::size_t angularOrder) {
    Transform sums{std::vector<float>(radialOrder * angularOrder), std::vector<float>(radialOrder * angularOrder)};
    std::vector<float> cosines(angularOrder), sines(angularOrder);
    for (const Pixel& pixel : shape) {
        float rho = std::sqrt(pixel.x * pixel.x + pixel.y * pixel.y);
        if (radius > 0) rho /= radius;
        const float theta = std::atan2(pixel.y, pixel.x);
        for (std::size_t m = 0; m < angularOrder; ++m) {
            const float angle = float(m) * theta;
            cosines[m] = std::cos(angle);
            sines[m] = std::sin(angle);
        }
        for (std::size_t n = 0; n < radialOrder; ++n) {
            const float radial = n == 0 ? kOneOverTwoPi : std::cos(float(n) * (rho * kPi)) * kOneOverPi;
            for (std::size_t m = 0; m < angularOrder; ++m) {
                sums.real[n * angularOrder + m] += cosines[m] * radial;
                sums.imaginary[n * angularOrder + m] += sines[m] * radial;
            }
        }
    }
    return sums;
}

std::vector<float> NormalisedMagnitudes(const Transform& sums, std::size_t angularOrder, float exponent) {
    // Entry 0 sums the same constant for each pixel, so it is proportional to the pixel count;
    // dividing by it makes shapes of different areas comparable and turns entry 0 into 1.
    const float first = std::abs(sums.real[0]);
    std::vector<float> magnitudes(sums.real.size());
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        const std::size_t n = k / angularOrder, m = k % angularOrder;
        float magnitude = std::sqrt(sums.real[k] * sums.real[k] + sums.imaginary[k] * sums.imaginary[k]);
        if (first > 0) magnitude /= first;
        // Divides by the length of (n, m) raised to the exponent: with angular order 12, k = 40 is
        // n = 3, m = 4, and exponent 1 divides by 5. Entry 0 is skipped because its length is 0.
        if (k > 0 && exponent != 0) magnitude /= std::pow(float(n * n + m * m), exponent * 0.5f);
        magnitudes[k] = magnitude;
    }
    return magnitudes;
}

} // namespace

void KIVShapeDescriptorART2D::SetImage(unsigned int* pixels, unsigned short width, unsigned short height) {
    // Keeps the pointer, not the pixels, which must stay valid until Run has read them.
    _image = pixels;
    _width = width;
    _height = height;
}

void KIVShapeDescriptorART2D::SetParameters(unsigned short radialOrder, unsigned short angularOrder, float exponent) {
    _radialOrder = radialOrder;
    _angularOrder = angularOrder;
    _exponent = exponent;
}

int KIVShapeDescriptorART2D::Run() {
    if (!_image || !_width || !_height || !_radialOrder || !_angularOrder) return 1;
    // GetDescriptor counts the entries in 16 bits: a larger descriptor could never be read.
    if (std::size_t{_radialOrder} * _angularOrder > kMaxEntries) return 1;
    std::vector<Pixel> shape = FindShape(_image, _width, _height);
    if (shape.size() < 2) return 1;

    const float radius = Centre(shape);
    std::vector<float> descriptor =
        NormalisedMagnitudes(SumBasis(shape, radius, _radialOrder, _angularOrder), _angularOrder, _exponent);
    // An extreme exponent can push the power to zero or infinity, so the result is tested before
    // it replaces the stored one.
    if (!std::ranges::all_of(descriptor, [](float value) { return std::isfinite(value); })) return 1;
    _descriptor = std::move(descriptor);
    return 0;
}

int KIVShapeDescriptorART2D::GetDescriptor(float*& descriptor, unsigned short& count) {
    if (_descriptor.empty() || _descriptor.size() > kMaxEntries) return 1;
    // The caller owns this array and releases it with delete[]; on failure both outputs are left
    // untouched.
    descriptor = new float[_descriptor.size()];
    std::copy(_descriptor.begin(), _descriptor.end(), descriptor);
    count = static_cast<unsigned short>(_descriptor.size());
    return 0;
}
