#pragma once

#include "KIVMath3x3Matrix.h"
#include "KIVMathBox.h"

/// The box around a point cloud along its principal axes, the longest spread first. Its frame is orthonormal and
/// right-handed, also for a flat, collinear or coincident cloud.
class KIVMathOBB {
public:
    /// There must be at least one point.
    explicit KIVMathOBB(std::span<const KIVMathPoint> points);

    /// The coordinates of a point in the frame of the box.
    KIVMathPoint XYZtoUVW(const KIVMathPoint& point) const { return KIVMathPoint(_axes * (point - _origin)); }

    /// The box in its own frame.
    const KIVMathBox& GetBox() const { return _box; }

private:
    KIVMathPoint _origin;
    KIVMath3x3Matrix _axes;
    KIVMathBox _box;
};
