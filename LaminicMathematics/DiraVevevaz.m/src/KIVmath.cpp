/*
 * Fills a vector with the Gauss-Legendre points of order n, mirroring the non-negative roots from
 * a table that is built once, on first use.
 */
#include "KIVmath.h"

#include "GaussLegendre.h"

#include <array>
#include <vector>

namespace {

const std::vector<double>& NonNegativeRoots(int n) {
    static const auto table = [] {
        std::array<std::vector<double>, KIVmath::kMaxGaussOrder + 1> roots;
        for (int order = 1; order <= KIVmath::kMaxGaussOrder; ++order)
            for (int index = 0; 2 * index < order; ++index)
                roots[order].push_back(static_cast<double>(kiv::GaussLegendreNode(order, index).root));
        return roots;
    }();
    return table[n];
}

} // namespace

void KIVmath::GaussPoints(int n, KIVmath_Vector& points) {
    if (n < 1) return;
    if (n > kMaxGaussOrder) KIVStandard_Error::Raise(" ");
    const std::vector<double>& roots = NonNegativeRoots(n);
    const int half = (n + 1) / 2;
    // For n = 3 this gives r0, r1, -r0: the middle root has no mirror image, so it must be last in
    // its table row.
    for (int k = 0; k < n; ++k) points(k + 1) = k < half ? roots[k] : -roots[k - half];
}
