#pragma once

#include "KIVMathReport.h"
#include "KIVTColStd.h"

#include <cmath>
#include <vector>

/// A vector function of one parameter, as the approximations read it.
class KIVMathApproxEvaluator {
public:
    /// Writes a derivative of all the components, parameter after parameter. Returns 0, or a failure code.
    virtual int Evaluate(int nbParams, int derivOrder, double* params, double* results) = 0;

    /// The same, but a result that is not finite is a failure too: it would pass every test on the errors.
    int Sample(int derivOrder, std::span<double> params, std::span<double> results) {
        if (const int code = Evaluate(static_cast<int>(params.size()), derivOrder, params.data(), results.data())) {
            _hasGivenNonFinite = false;
            return code;
        }
        _hasGivenNonFinite = !std::ranges::all_of(results, [](double value) { return std::isfinite(value); });
        return _hasGivenNonFinite ? kiv::kFailure : 0;
    }

    /// Whether the last Sample failed because of a result that is not finite, rather than by a code of the function.
    bool HasGivenNonFinite() const { return _hasGivenNonFinite; }

protected:
    ~KIVMathApproxEvaluator() = default;

private:
    bool _hasGivenNonFinite = false;
};

namespace kiv {

/// The Gauss points of [a, b], increasing, from the n positive roots: root i gives points n - i and n + i - 1.
inline std::vector<double> GaussAbscissas(const KIVTColStd_Array1OfReal& roots, double a, double b) {
    const int n = roots.Upper();
    const double middle = (a + b) / 2, half = (b - a) / 2;
    std::vector<double> points(2 * n);
    for (int i = 1; i <= n; ++i) {
        points[n - i] = middle - half * roots(i);
        points[n + i - 1] = middle + half * roots(i);
    }
    return points;
}

} // namespace kiv
