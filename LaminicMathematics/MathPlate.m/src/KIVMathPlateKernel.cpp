#include "KIVMathPlateKernel.h"

#include "KIVError.h"

#include <algorithm>

namespace {

/// For each larger order of a pair, the highest smaller order whose derivative is formed. Stored functions were solved
/// with the other pairs at 0.
constexpr int kHighestMinorOrder[] = {0, 1, 2, 3, 3, 2, 0};

/// i! / (a! (i - 2a)!), by i and a: the i-th derivative of g(x^2) is the sum of these times (2x)^(i-2a) g^(i-a)(x^2).
constexpr double kChainFactors[][4] = {{1}, {1}, {1, 2}, {1, 6}, {1, 12, 12}, {1, 20, 60}, {1, 30, 180, 120}};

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
