#pragma once

#include "KIVMathPoint.h"

#include <algorithm>
#include <span>

/// An axis-aligned box. It contains its faces.
class KIV_EXPORT KIVMathBox {
public:
    /// The empty box.
    KIVMathBox() = default;
    KIVMathBox(const KIVMathPoint& low, const KIVMathPoint& high) : _low(low), _high(high) {}
    /// The smallest box around the points.
    explicit KIVMathBox(std::span<const KIVMathPoint> points) {
        for (const KIVMathPoint& point : points) AddInside(point);
    }

    bool IsEmpty() const { return !(_low.x <= _high.x && _low.y <= _high.y && _low.z <= _high.z); }
    const KIVMathPoint& GetLowLimit() const { return _low; }
    const KIVMathPoint& GetHighLimit() const { return _high; }
    /// The three edge lengths; zero for the empty box.
    KIVMathVector GetExtent() const { return IsEmpty() ? KIVMathVector() : _high - _low; }
    /// The origin for the empty box.
    KIVMathPoint GetCenter() const { return KIVMathPoint(0.5 * _low.AsVector() + 0.5 * _high.AsVector()); }

    /// Grows the box until it contains the point.
    void AddInside(const KIVMathPoint& p) {
        _low = {std::min(_low.x, p.x), std::min(_low.y, p.y), std::min(_low.z, p.z)};
        _high = {std::max(_high.x, p.x), std::max(_high.y, p.y), std::max(_high.z, p.z)};
    }

    /// Moves every face outwards.
    void Inflate(double margin) {
        _low -= {margin, margin, margin};
        _high += {margin, margin, margin};
    }

    bool IsContaining(const KIVMathPoint& p, double tolerance = 0) const {
        for (int axis = 0; axis < 3; ++axis)
            if (!(_low[axis] - tolerance <= p[axis] && p[axis] <= _high[axis] + tolerance)) return false;
        return true;
    }

private:
    KIVMathPoint _low{KIVdoubleMax, KIVdoubleMax, KIVdoubleMax};
    KIVMathPoint _high{-KIVdoubleMax, -KIVdoubleMax, -KIVdoubleMax};
};
