#pragma once

#include "KIVMathPoint2D.h"

#include <array>

/// The order m of a plate function, the scaling of its parameter plane, and the monomials that the two define.
///
/// The monomials (u / su)^a (v / sv)^b, a + b < m, are numbered with a outside and b inside. They are scaled but not
/// centred: stored functions depend on that.
class KIVMathPlateBasis {
public:
    static constexpr int kMaxPower = 9;
    using Powers = std::array<double, kMaxPower + 1>;

    /// Order 0 and no scaling.
    KIVMathPlateBasis() { SetScales(1, 1); }
    KIVMathPlateBasis(int order, const Powers& uPow, const Powers& vPow)
        : _myOrder(order), _myUPow(uPow), _myVPow(vPow) {}

    void SetOrder(int order) { _myOrder = order; }
    void SetScales(double su, double sv);

    int Order() const { return _myOrder; }
    int NbMonomials() const { return _myOrder * (_myOrder + 1) / 2; }
    /// Entry k is su^-k.
    const Powers& UPow() const { return _myUPow; }
    const Powers& VPow() const { return _myVPow; }

    /// A point or a difference, in scaled coordinates.
    template <class Pair>
    Pair Scaled(const Pair& uv) const {
        return {uv.x * _myUPow[1], uv.y * _myVPow[1]};
    }
    /// What turns a derivative in scaled coordinates into one in (u, v). Beyond the tables the kernel has no non-zero
    /// derivative to turn.
    double DerivativeScale(int i, int j) const { return i > kMaxPower || j > kMaxPower ? 0 : _myUPow[i] * _myVPow[j]; }

    /// D^(iDu,iDv) of the monomial of exponents (a, b), at an unscaled point.
    double MonomialDerivative(const KIVMathPoint2D& uv, int a, int b, int iDu, int iDv) const;

    /// Calls visit(number, derivative) for each monomial.
    template <class Visit>
    void ForEachMonomial(const KIVMathPoint2D& uv, int iDu, int iDv, Visit visit) const {
        int number = 0;
        for (int a = 0; a < _myOrder; ++a)
            for (int b = 0; a + b < _myOrder; ++b) visit(number++, MonomialDerivative(uv, a, b, iDu, iDv));
    }

private:
    int _myOrder = 0;
    Powers _myUPow;
    Powers _myVPow;
};
