#pragma once

#include "KIVMathPoint.h"

/// The orders of a partial derivative along x, y and z, or the exponents of a monomial.
struct KIV_EXPORT KIVMarshOrders {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr int Total() const { return x + y + z; }
    constexpr int operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr int& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr KIVMarshOrders operator+(const KIVMarshOrders& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr bool operator==(const KIVMarshOrders&) const = default;

    /// Whether each order is from 0 to the given one.
    constexpr bool IsWithin(int highest) const {
        return x >= 0 && y >= 0 && z >= 0 && x <= highest && y <= highest && z <= highest;
    }
};

/// Prescribes the value, or one partial derivative, of a deformation at one point.
///
/// The deformation is the identity plus the fitted function F (plus the solver's pre-function, if any). Without
/// derivative the value is thus a target POSITION: point + F(point) = value. Each order is from 0 to 3.
class KIV_EXPORT KIVMathMarshPinpointConstraint {
public:
    static constexpr int kMaxOrder = 3;

    KIVMathMarshPinpointConstraint(const KIVMathVector& point, const KIVMathVector& value, int idx = 0, int idy = 0,
                                   int idz = 0)
        : _point(point), _value(value), _orders{idx, idy, idz} {}
    KIVMathMarshPinpointConstraint(const KIVMathPoint& point, const KIVMathVector& value, int idx = 0, int idy = 0,
                                   int idz = 0)
        : KIVMathMarshPinpointConstraint(point.AsVector(), value, idx, idy, idz) {}
    KIVMathMarshPinpointConstraint(const KIVMathPoint& point, const KIVMathPoint& target, int idx = 0, int idy = 0,
                                   int idz = 0)
        : KIVMathMarshPinpointConstraint(point.AsVector(), target.AsVector(), idx, idy, idz) {}

    const KIVMathVector& Pnt() const { return _point; }
    /// The same place as a point.
    KIVMathPoint PntConverted() const { return KIVMathPoint(_point); }
    const KIVMathVector& Value() const { return _value; }
    void ChangeValue(const KIVMathVector& value) { _value = value; }

    int Idx() const { return _orders.x; }
    int Idy() const { return _orders.y; }
    int Idz() const { return _orders.z; }
    const KIVMarshOrders& Orders() const { return _orders; }

    /// The value that the identity has here: the point, a unit axis for a first derivative, else zero.
    KIVMathVector IdentityValue() const {
        if (_orders == KIVMarshOrders{}) return _point;
        if (!_orders.IsWithin(1) || _orders.Total() != 1) return {};
        return KIVMathVector(_orders.x, _orders.y, _orders.z);
    }

private:
    KIVMathVector _point;
    KIVMathVector _value;
    KIVMarshOrders _orders;
};
