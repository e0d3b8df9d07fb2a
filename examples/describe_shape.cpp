// Computes the shape descriptor of a disc, whose transform is known in closed form.
#include "Images.h"
#include "KIVMathConstants.h"
#include "KIVShapeDescriptorART2D.h"

#include <cstdio>

int main() {
    std::vector<unsigned int> pixels = support::DiscImage(256, 100);
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels.data(), 256, 256);

    float* values = nullptr;
    unsigned short count = 0;
    if (descriptor.Run() != 0 || descriptor.GetDescriptor(values, count) != 0) return 1;

    std::printf("A disc of radius 100 pixels has %d coefficients.\n", count);
    std::printf("  radial 1, angular 0: %.4f (exact: 8 / pi^2 = %.4f)\n", values[12], 8 / (KIVPI * KIVPI));
    std::printf("  radial 0, angular 2: %.4f (exact: 0)\n", values[2]);
    delete[] values;
}
