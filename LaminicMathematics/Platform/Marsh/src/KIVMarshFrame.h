#pragma once

#include "KIVMathTransformation.h"

/// The coordinates in which a Marsh function is built: u = scale (map p - centre).
///
/// The map is the solver's transformation and metric. In a symmetric frame it is instead the rigid motion that takes
/// the symmetry plane to z = 0; the centre is then on that plane, and values turn with the points.
struct KIVMarshFrame {
    KIVMathTransformation map;
    KIVMathPoint centre;
    double scale = 1;
    bool symmetric = false;

    KIVMathPoint ToFrame(const KIVMathPoint& point) const { return KIVMathPoint((map * point - centre) * scale); }
    KIVMathVector ValueToFrame(const KIVMathVector& value) const { return symmetric ? map * value : value; }
    KIVMathVector ValueFromFrame(const KIVMathVector& value) const {
        return symmetric ? map.GetMatrix().Transposed() * value : value;
    }

    /// False when the axes are turned or stretched, so that partial derivatives mix.
    bool KeepsAxes() const { return map.GetMatrix() == KIVMath3x3Matrix(); }

    static KIVMathVector Mirror(const KIVMathVector& v) { return {v.x, v.y, -v.z}; }
    static KIVMathPoint Mirror(const KIVMathPoint& u) { return {u.x, u.y, -u.z}; }
};

namespace kiv {

/// (-1)^order.
constexpr double ParitySign(int order) {
    return order % 2 ? -1 : 1;
}

} // namespace kiv
