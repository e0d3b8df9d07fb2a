/*
 * Runs a shape descriptor on a tiny image, checks two library symbols, and exits with 0 only when
 * all three checks hold.
 */
#include <KIVLaminicMathematics.h>
#include <KIVShapeDescriptorART2D.h>

#include <cstdio>

int main() {
    unsigned int pixels[] = {0, 1, 1, 0, 1, 0};
    KIVShapeDescriptorART2D descriptor;
    descriptor.SetImage(pixels, 3, 2);
    const bool works =
        descriptor.Run() == 0 && VORANTEK_QUINTARE_QOB2_INTERNAL_KIVLaminicMathematics() == 1 && KIVZMDLibrary == 1;
    std::puts(works ? "The installed library works." : "The installed library is broken.");
    return works ? 0 : 1;
}
