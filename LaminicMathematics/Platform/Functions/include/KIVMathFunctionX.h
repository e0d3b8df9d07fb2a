#pragma once

#include "KIVZMDVirtual.h"

#include <memory>
#include <span>

/// A real function of one variable.
class KIV_EXPORT KIVMathFunctionX : public KIVZMDVirtual {
public:
    virtual double Eval(double x) const = 0;

    /// The natural cubic spline through values[i] at abscissas[i], continued along its tangents beyond the ends; zero
    /// without values and constant with one. An abscissa that does not exceed those before it is left out.
    static std::unique_ptr<KIVMathFunctionX> CreateCubicInterpolation(std::span<const double> abscissas,
                                                                      std::span<const double> values);
};
