#pragma once

#include "KIVgp.h"

/// A corner of the grid, with the derivatives that the isos and patches which meet there all reproduce.
class KIVMathApproxNode {
public:
    KIVMathApproxNode(const KIVMathPoint2D& coordinates, int orderU, int orderV)
        : _coordinates(coordinates), _orderU(orderU), _orderV(orderV) {}

    const KIVMathPoint2D& Coord() const { return _coordinates; }
    int OrderU() const { return _orderU; }
    int OrderV() const { return _orderV; }

    /// The function derived i times in u and j times in v, up to the orders; zero until an iso has set it.
    const KIVgp_Pnt& Point(int i, int j) const { return _points[i][j]; }
    void SetPoint(int i, int j, const KIVgp_Pnt& point) { _points[i][j] = point; }

private:
    KIVgp_Pnt _points[3][3];
    KIVMathPoint2D _coordinates;
    int _orderU;
    int _orderV;
};
