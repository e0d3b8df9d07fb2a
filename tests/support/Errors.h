#pragma once

#include "KIVMath3x3Matrix.h"

#include <cmath>

namespace support {

/// The larger of two errors. Unlike std::max it keeps a NaN, so that a bound on the result fails.
inline double Worst(double a, double b) {
    return std::isnan(a) || a > b ? a : b;
}

/// The largest distance between corresponding rows.
inline double Difference(const KIVMath3x3Matrix& a, const KIVMath3x3Matrix& b) {
    double worst = 0;
    for (int row = 0; row < 3; ++row) worst = Worst(worst, (a.GetRow(row) - b.GetRow(row)).Norm());
    return worst;
}

} // namespace support
