#pragma once

#include "KIVMathVector2D.h"

#include <array>

/// The polyharmonic kernel of order m, K(d) = (-1)^m s^(m-1) ln s with s = |d|^2, and its partial derivatives.
///
/// It remembers its last logarithm, which the constraints at one point share. Each computation makes its own, so
/// that the functions stay immutable.
class KIVMathPlateKernel {
public:
    /// The highest order of derivation along one axis.
    static constexpr int kMaxDerivative = 6;

    explicit KIVMathPlateKernel(int order);

    /// Throws KIVMathInputError unless both orders are from 0 to `highest`.
    static void CheckOrders(int i, int j, int highest = kMaxDerivative);

    /// D^(i,j) K(d). At the origin it is 0 whatever the orders, even where it diverges; elsewhere CheckOrders applies,
    /// and the highest mixed orders give 0.
    double KernelDerivative(const KIVMathVector2D& d, int i, int j) {
        const double s = d.SquareNorm();
        if (s < kMinSquareDistance) return 0;
        if (s != _myCache.square) _myCache = {s, std::log(s)};
        return i == 0 && j == 0 ? _logFactors[0] * Power(s, _degree) * _myCache.logarithm : Differentiate(d, i, j);
    }

    /// Bounds |D^(i,j) K(d)|, and the sums that its computation passes through, over the differences d with |d|^2
    /// at most `square`, which is at least 1, and the orders with i + j at most `highestOrder`.
    double Bound(double square, int highestOrder) const;

    /// (-1)^n: among others, the sign that turns n derivatives of K(x - y) in x into derivatives in y.
    static double Parity(int n) { return n % 2 == 0 ? 1 : -1; }

    /// By repeated multiplication.
    static double Power(double x, int exponent) {
        double power = 1;
        for (int k = std::abs(exponent); k > 0; --k) power *= x;
        return exponent < 0 ? 1 / power : power;
    }

private:
    static constexpr double kMinSquareDistance = 1e-20;
    static constexpr int kMaxTotalDerivative = 7;

    struct Cache {
        double square = 1;
        double logarithm = 0;
    };

    double Differentiate(const KIVMathVector2D& d, int i, int j) const;

    int _degree; // m - 1
    // The k-th derivative of K in s is s^(m-1-k) (_logFactors[k] ln s + _constants[k]).
    std::array<double, kMaxTotalDerivative + 1> _logFactors;
    std::array<double, kMaxTotalDerivative + 1> _constants;
    Cache _myCache;
};
