#pragma once

#include "KIVMathPoint.h"
#include "KIVMathPoint2D.h"

/// A target that a surface, or its derivative of some order, is to meet at given parameters within a tolerance.
class KIV_EXPORT KIVDiscrPoint {
public:
    KIVDiscrPoint() = default;
    KIVDiscrPoint(const KIVMathPoint2D& uv, const KIVMathPoint& xyz, int order, const double& tolerance)
        : _value3d(xyz), _value2d(uv), _tolerance(tolerance), _order(order) {}

    const KIVMathPoint& GetValue3d() const { return _value3d; }
    const KIVMathPoint2D& GetValue2d() const { return _value2d; }
    double GetTolerance() const { return _tolerance; }
    int GetOrder() const { return _order; }

    void SetValue3d(const KIVMathPoint& xyz) { _value3d = xyz; }
    void SetValue2d(const KIVMathPoint2D& uv) { _value2d = uv; }
    void SetTolerance(const double& tolerance) { _tolerance = tolerance; }
    void SetOrder(int order) { _order = order; }

private:
    KIVMathPoint _value3d;
    KIVMathPoint2D _value2d;
    double _tolerance = 0;
    int _order = 0;
};
