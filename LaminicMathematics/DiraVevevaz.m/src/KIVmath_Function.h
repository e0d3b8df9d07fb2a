#pragma once

#include "KIVmath_Vector.h"

// What the minimisers ask of a function. Each evaluation returns false where the function has no value.

/// A function of several variables.
class KIVmath_FunctionWithGradient {
public:
    virtual int NbVariables() const = 0;
    virtual bool Value(const KIVmath_Vector& x, double& f) = 0;
    virtual bool Gradient(const KIVmath_Vector& x, KIVmath_Vector& g) = 0;
    virtual bool Values(const KIVmath_Vector& x, double& f, KIVmath_Vector& g) = 0;

protected:
    ~KIVmath_FunctionWithGradient() = default;
};

/// A function of one variable.
class KIVmath_FunctionWithDerivative {
public:
    virtual bool Value(double x, double& f) = 0;
    virtual bool Derivative(double x, double& d) = 0;
    virtual bool Values(double x, double& f, double& d) = 0;

protected:
    ~KIVmath_FunctionWithDerivative() = default;
};

/// An abscissa with the value of a function there.
struct KIVmath_Probe {
    double x = 0;
    double f = 0;
};
