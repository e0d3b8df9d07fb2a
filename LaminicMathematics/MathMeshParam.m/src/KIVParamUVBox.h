#pragma once

#include "KIVMathConstants.h"
#include "KIVMathPoint2D.h"

#include <algorithm>
#include <span>

/// An axis-aligned box of the (u, v) plane. It contains its sides.
struct KIVParamUVBox {
    KIVMathPoint2D low;
    KIVMathPoint2D high;

    static KIVParamUVBox Empty() { return {{KIVdoubleMax, KIVdoubleMax}, {-KIVdoubleMax, -KIVdoubleMax}}; }
    /// From umin, vmin, umax, vmax.
    static KIVParamUVBox FromLimits(const double* limits) { return {{limits[0], limits[1]}, {limits[2], limits[3]}}; }
    static KIVParamUVBox Around(std::span<const KIVMathPoint2D> points) {
        KIVParamUVBox box = Empty();
        for (const KIVMathPoint2D& point : points) box.Add(point);
        return box;
    }

    /// Limit 0 to 3: umin, vmin, umax, vmax.
    double operator[](int limit) const { return limit < 2 ? low[limit] : high[limit - 2]; }
    KIVMathVector2D Extent() const { return high - low; }
    double ShortSide() const { return std::min(std::abs(Extent().x), std::abs(Extent().y)); }
    double Area() const { return Extent().x * Extent().y; }
    bool IsFinite() const { return std::isfinite(Extent().x) && std::isfinite(Extent().y); }
    bool Contains(const KIVMathPoint2D& p) const { return Meets({p, p}); }
    bool Meets(const KIVParamUVBox& other) const {
        return low.x <= other.high.x && other.low.x <= high.x && low.y <= other.high.y && other.low.y <= high.y;
    }

    void Add(const KIVMathPoint2D& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    void Inflate(const KIVMathVector2D& margin) { *this = {low + -margin, high + margin}; }

    // These move the points together with the box.

    /// Scales about the origin.
    void Scale(double factor, std::span<KIVMathPoint2D> points) {
        Transform(points, [=](const KIVMathPoint2D& p) { return KIVMathPoint2D(p.x * factor, p.y * factor); });
    }
    /// Becomes the target, each direction with a scale of its own.
    void StretchOnto(const KIVParamUVBox& target, std::span<KIVMathPoint2D> points) {
        const double su = target.Extent().x / Extent().x, sv = target.Extent().y / Extent().y;
        for (KIVMathPoint2D& p : points) p = target.low + KIVMathVector2D((p.x - low.x) * su, (p.y - low.y) * sv);
        *this = target;
    }
    /// `move` must keep the lower corner the lower one.
    template <class Move>
    void Transform(std::span<KIVMathPoint2D> points, Move move) {
        for (KIVMathPoint2D& point : points) point = move(point);
        *this = {move(low), move(high)};
    }
};
