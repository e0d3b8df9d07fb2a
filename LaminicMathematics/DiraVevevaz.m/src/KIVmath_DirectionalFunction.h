/*
 * Restricts a function of several variables to a line, so that one-variable searches can run along
 * it. Each evaluation builds the point for t and passes it on, and the slope is the gradient's
 * product with the direction.
 */
#pragma once

#include "KIVmath_Function.h"

/// The function t -> F(origin + t * direction). It refers to its arguments.
class KIVmath_DirectionalFunction final : public KIVmath_FunctionWithDerivative {
public:
    KIVmath_DirectionalFunction(KIVmath_FunctionWithGradient& function, const KIVmath_Vector& origin,
                                const KIVmath_Vector& direction)
        : _function(function), _origin(origin), _direction(direction) {}

    bool Value(double t, double& f) override { return _function.Value(PointAt(t), f); }

    bool Derivative(double t, double& d) override {
        double unused = 0;
        return Values(t, unused, d);
    }

    bool Values(double t, double& f, double& d) override {
        KIVmath_Vector gradient(_origin.Lower(), _origin.Upper());
        if (!_function.Values(PointAt(t), f, gradient)) return false;
        d = gradient * _direction;
        return true;
    }

private:
    KIVmath_Vector PointAt(double t) const {
        KIVmath_Vector point = _direction * t;
        point += _origin;
        return point;
    }

    // These must outlive the object, and changing the origin or direction in between moves the
    // line.
    KIVmath_FunctionWithGradient& _function;
    const KIVmath_Vector& _origin;
    const KIVmath_Vector& _direction;
};
