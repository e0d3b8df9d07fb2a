#include "KIVMathPlateQuickWorkspace.h"

KIVMathPlateQuickWorkspace::KIVMathPlateQuickWorkspace(int order)
    : _degree(order - 1), _logSeries(kMaxTerms + 2 * _degree + 1) {
    const int p = _degree;
    _powerSeries[0] = 1;
    for (int k = 1; k <= p; ++k) _powerSeries[k] = _powerSeries[k - 1] * (k - p - 1) / k;

    // The product with the series -t^k / k, which cancels badly beyond k = p; a recurrence takes over there.
    for (int k = 1; k <= p; ++k)
        for (int j = 0; j < k; ++j) _logSeries[k] -= _powerSeries[j] / (k - j);
    _logSeries[p + 1] = -_powerSeries[p] / (p + 1);
    for (int k = p + 2; k < std::ssize(_logSeries); ++k) _logSeries[k] = _logSeries[k - 1] * (k - p - 1) / k;
}
