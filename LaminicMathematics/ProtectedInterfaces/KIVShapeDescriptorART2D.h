#pragma once

#include "KIVExport.h"

#include <vector>

/// Describes the shape in a two-valued image by the magnitudes of its angular radial transform, which do not change
/// when the shape is moved, turned, mirrored or scaled.
///
/// Call SetImage, SetParameters if the defaults do not suit, Run, then GetDescriptor. One object serves one thread at
/// a time. The arithmetic is in single precision, so that stored descriptors stay comparable; its sums drift on large
/// images, by about 1e-4 at 256 x 256 pixels and 4e-2 at 4096 x 4096.
class KIV_EXPORT KIVShapeDescriptorART2D {
public:
    KIVShapeDescriptorART2D() = default;
    KIVShapeDescriptorART2D(const KIVShapeDescriptorART2D&) = delete;
    KIVShapeDescriptorART2D& operator=(const KIVShapeDescriptorART2D&) = delete;

    /// The pixels, row by row, stay the caller's and must live until Run returns. The first pixel is background: the
    /// shape is the non-zero pixels when it is zero, else the zero ones.
    void SetImage(unsigned int* pixels, unsigned short width, unsigned short height);

    /// The numbers of radial and angular functions, 3 and 12 by default. Entry (n, m) is divided by
    /// (n^2 + m^2)^(exponent / 2); the default exponent is 0.
    void SetParameters(unsigned short radialOrder, unsigned short angularOrder, float exponent);

    /// Returns 0, or 1 when there is no image, an order is 0, the product of the orders exceeds 65535 (checked before
    /// any work), the shape has fewer than two pixels or the exponent leaves an entry not finite. A failure keeps the
    /// previous descriptor.
    int Run();

    /// A copy of the descriptor of the last successful Run, which the caller frees with delete[]. Entry
    /// n * angularOrder + m is relative to entry 0, which is 1. Returns 0; or 1, with the arguments untouched, when
    /// there is no descriptor.
    int GetDescriptor(float*& descriptor, unsigned short& count);

private:
    const unsigned int* _image = nullptr;
    unsigned short _width = 0;
    unsigned short _height = 0;
    std::vector<float> _descriptor;
    unsigned short _radialOrder = 3;
    unsigned short _angularOrder = 12;
    float _exponent = 0;
};
