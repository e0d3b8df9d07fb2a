#include "KIVMathPlateKernel.h"

#include "KIVError.h"

#include <algorithm>
#include <cmath>

namespace {

/// For each larger order of a pair, the highest smaller order whose derivative is formed. Stored functions were solved
/// with the other pairs at 0.
constexpr int kHighestMinorOrder[] = {0, 1, 2, 3, 3, 2, 0};

/// i! / (a! (i - 2a)!), by i and a: the i-th derivative of g(x^2) is the sum of these times (2x)^(i-2a) g^(i-a)(x^2).
constexpr double kChainFactors[][4] = {{1}, {1}, {1, 2}, {1, 6}, {1, 12, 12}, {1, 20, 60}, {1, 30, 180, 120}};

/// The largest sum of one row of the chain factors, squared, times 2^7 for the factors 2 of the chain rule.
constexpr double kChainBound = 331.0 * 331 * 128;

} // namespace

KIVMathPlateKernel::KIVMathPlateKernel(int order) : _degree(order - 1) {
    _logFactors[0] = Parity(order);
    _constants[0] = 0;
    for (int k = 0; k < kMaxTotalDerivative; ++k) {
        _logFactors[k + 1] = (_degree - k) * _logFactors[k];
        _constants[k + 1] = (_degree - k) * _constants[k] + _logFactors[k];
    }
}

void KIVMathPlateKernel::CheckOrders(int i, int j, int highest) {
    if (std::min(i, j) < 0 || std::max(i, j) > highest) KIV_THROW(KIVMathInputError(KIVMathInputError::kOutOfRange));
}

double KIVMathPlateKernel::Differentiate(const KIVMathVector2D& d, int i, int j) const {
    CheckOrders(i, j);
    if (std::min(i, j) > kHighestMinorOrder[std::max(i, j)]) return 0;

    const double s = _myCache.square;
    double sum = 0;
    for (int a = 0; 2 * a <= i; ++a) {
        const double alongU = kChainFactors[i][a] * Power(2 * d.x, i - 2 * a);
        for (int b = 0; 2 * b <= j; ++b) {
            const double alongV = kChainFactors[j][b] * Power(2 * d.y, j - 2 * b);
            const int k = i + j - a - b;
            sum += alongU * alongV * Power(s, a + b) * (_logFactors[k] * _myCache.logarithm + _constants[k]);
        }
    }
    return sum * Power(s, _degree - i - j);
}

// Each term of a derivative of total order k is at most a chain factor times 2^k |d|^(2m-2-k) times the factor of its
// logarithm, where |d|^2 runs from the cut-off at the origin to `square`; the sum before its last power is at most
// |d|^k times the same.
double KIVMathPlateKernel::Bound(double square, int highestOrder) const {
    const auto lengthPower = [&](int exponent) {
        return std::max(std::pow(square, exponent / 2.0), std::pow(kMinSquareDistance, exponent / 2.0));
    };
    const double logarithm = std::max(std::abs(std::log(kMinSquareDistance)), std::abs(std::log(square)));
    double factor = 0, power = 0;
    for (int k = 0; k <= std::min(highestOrder, kMaxTotalDerivative); ++k) {
        factor = std::max(factor, std::abs(_logFactors[k]) * logarithm + std::abs(_constants[k]));
        power = std::max({power, lengthPower(2 * _degree - k), lengthPower(k)});
    }
    return kChainBound * factor * power;
}
