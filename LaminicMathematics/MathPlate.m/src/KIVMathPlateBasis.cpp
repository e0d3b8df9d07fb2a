#include "KIVMathPlateBasis.h"

namespace {

/// The derivative of x^exponent of the given order, which is at most the exponent.
double PowerDerivative(double x, int exponent, int order) {
    double value = 1;
    for (int k = 0; k < exponent; ++k) value *= k < order ? exponent - k : x;
    return value;
}

} // namespace

void KIVMathPlateBasis::SetScales(double su, double sv) {
    _myUPow[0] = _myVPow[0] = 1;
    for (int k = 1; k <= kMaxPower; ++k) {
        _myUPow[k] = _myUPow[k - 1] / su;
        _myVPow[k] = _myVPow[k - 1] / sv;
    }
}

double KIVMathPlateBasis::MonomialDerivative(const KIVMathPoint2D& uv, int a, int b, int iDu, int iDv) const {
    if (iDu > a || iDv > b) return 0;
    return PowerDerivative(uv.x, a, iDu) * PowerDerivative(uv.y, b, iDv) * _myUPow[a] * _myVPow[b];
}
