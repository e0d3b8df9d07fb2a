#pragma once

#include "KIVExport.h"

/// The distances below which the approximators take two points, or two parameters, for one.
class KIV_EXPORT KIVPrecision {
public:
    /// In space.
    static constexpr double Confusion() { return 1e-7; }
    /// On a parameter; one unit in the last place below 1e-9.
    static constexpr double PConfusion() { return Parametric(Confusion()); }

    /// The parameter step that covers a length at the given speed.
    static constexpr double Parametric(double length, double speed) { return length / speed; }
    static constexpr double Parametric(double length) { return Parametric(length, 100); }
};
