/*
 * Turns a kernel's radial values into Cartesian derivatives and into weighted sums over sources.
 * Derivative calls EvaluateRadial once and combines its results with a table of factors for each
 * axis. The sums and the in-place evaluation need order 0 alone, so they pass a small value lambda
 * to the shared loops.
 */
#include "KIVMathMarshExternFunction.h"

#include "KIVError.h"
#include "MarshKernelLoops.h"

#include <algorithm>
#include <array>

namespace {

using AxisTerms = std::array<double, KIVMathMarshExternFunction::kMaxTotalOrder / 2 + 1>;

/// terms[k] = a! d^(a - 2k) / (k! (a - 2k)! 2^k) for k = 0 to a / 2.
void FillAxisTerms(double d, int a, AxisTerms& terms) {
    terms[0] = 1;
    // For a = 3 this gives the coefficients 1 and 3; the powers below turn them into d^3 and 3d.
    for (int k = 1; 2 * k <= a; ++k) terms[k] = terms[k - 1] * (a - 2 * k + 2) * (a - 2 * k + 1) / (2 * k);
    double power = a % 2 ? d : 1;
    for (int k = a / 2; k >= 0; --k, power *= d * d) terms[k] *= power;
}

auto ValueOf(const KIVMathMarshExternFunction& kernel) {
    return [&kernel](double squaredRadius) {
        double value = 0;
        kernel.EvaluateRadial(squaredRadius, 0, &value);
        return value;
    };
}

} // namespace

double KIVMathMarshExternFunction::Derivative(const KIVMathVector& d, const KIVMarshOrders& orders) const {
    KIV_ASSERT(orders.IsWithin(kMaxTotalOrder) && orders.Total() <= kMaxTotalOrder);
    const int total = orders.Total();
    std::array<double, kMaxTotalOrder + 1> radial;
    EvaluateRadial(d.SquareNorm(), total, radial.data());
    if (total == 0) return radial[0];
    // Adding 0.0 turns a negative zero into a positive one, as the sum that starts from 0 does.
    if (total == 1) return 0.0 + radial[1] * d[orders.x ? 0 : orders.y ? 1 : 2]; // the sum below, term for term

    std::array<AxisTerms, 3> terms;
    for (int axis = 0; axis < 3; ++axis) FillAxisTerms(d[axis], orders[axis], terms[axis]);
    double sum = 0;
    // Each pair of orders taken up by i, j or k lowers the radial index by one: for orders (2, 0,
    // 0) the sum is radial[2] * x^2 + radial[1].
    for (int i = 0; 2 * i <= orders.x; ++i)
        for (int j = 0; 2 * j <= orders.y; ++j)
            for (int k = 0; 2 * k <= orders.z; ++k)
                sum += radial[total - i - j - k] * terms[0][i] * terms[1][j] * terms[2][k];
    return sum;
}

void KIVMathMarshExternFunction::EvaluateInPlace(double* values, int count) const {
    kiv::ApplyKernel(ValueOf(*this), values, count);
}

KIVMathVector KIVMathMarshExternFunction::Sum(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const {
    return kiv::SumKernel(ValueOf(*this), point, sources);
}

double KIVMathMarshExternFunction::SumFirst(const KIVMathPoint& point, const KIVMarshSourceRun& sources) const {
    return kiv::SumKernelFirst(ValueOf(*this), point, sources);
}
