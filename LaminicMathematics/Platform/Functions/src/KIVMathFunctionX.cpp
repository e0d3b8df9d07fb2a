/*
 * Interpolates samples by a cubic spline whose second derivative is zero at both ends. The
 * constructor filters the samples and solves once for the second derivatives at the knots; each
 * evaluation then only picks an interval and computes its cubic.
 */
#include "KIVMathFunctionX.h"

#include <algorithm>
#include <vector>

namespace {

class CubicSpline final : public KIVMathFunctionX {
public:
    CubicSpline(std::span<const double> abscissas, std::span<const double> values) {
        // Surplus entries of the longer span are ignored. Strictly increasing knots keep the
        // widths positive, which the divisions below need.
        for (std::size_t i = 0; i < std::min(abscissas.size(), values.size()); ++i)
            if (_x.empty() || abscissas[i] > _x.back()) {
                _x.push_back(abscissas[i]);
                _y.push_back(values[i]);
            }
        SolveSecondDerivatives();
    }

    double Eval(double x) const override {
        if (_x.size() < 2) return _y.empty() ? 0 : _y.front();
        // Leaving both end knots out of the search keeps i on a real interval: with knots 0, 1, 2,
        // x = 5 gives i = 1 and x = -3 gives 0.
        const int i = static_cast<int>(std::upper_bound(_x.begin() + 1, _x.end() - 1, x) - _x.begin()) - 1;
        const double inside = std::clamp(x, _x.front(), _x.back());
        const double h = Width(i), t = inside - _x[i];
        const double c1 = Slope(i) - h * (2 * _second[i] + _second[i + 1]) / 6;
        const double c2 = _second[i] / 2, c3 = (_second[i + 1] - _second[i]) / (6 * h);
        // The last term is zero inside the range and follows the end tangent outside it.
        return _y[i] + t * (c1 + t * (c2 + t * c3)) + (x - inside) * (c1 + t * (2 * c2 + t * 3 * c3));
    }

private:
    double Width(int i) const { return _x[i + 1] - _x[i]; }
    double Slope(int i) const { return (_y[i + 1] - _y[i]) / Width(i); }

    /// The tridiagonal system that makes the first derivative continuous.
    void SolveSecondDerivatives() {
        // With fewer than three knots neither loop runs, and the zero second derivatives leave a
        // straight line for two.
        const int last = static_cast<int>(_x.size()) - 1;
        _second.assign(_x.size(), 0);
        std::vector<double> upper(_x.size());
        for (int i = 1; i < last; ++i) {
            const double pivot = 2 * (Width(i - 1) + Width(i)) - Width(i - 1) * upper[i - 1];
            upper[i] = Width(i) / pivot;
            _second[i] = (6 * (Slope(i) - Slope(i - 1)) - Width(i - 1) * _second[i - 1]) / pivot;
        }
        for (int i = last - 1; i > 0; --i) _second[i] -= upper[i] * _second[i + 1];
    }

    std::vector<double> _x;
    std::vector<double> _y;
    std::vector<double> _second;
};

} // namespace

std::unique_ptr<KIVMathFunctionX> KIVMathFunctionX::CreateCubicInterpolation(std::span<const double> abscissas,
                                                                             std::span<const double> values) {
    return std::make_unique<CubicSpline>(abscissas, values);
}
