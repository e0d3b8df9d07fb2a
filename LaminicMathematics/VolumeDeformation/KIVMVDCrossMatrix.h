#pragma once

#include "KIVMath3x3Matrix.h"

namespace kiv {

/// The matrix that takes u to v x u.
inline KIVMath3x3Matrix CrossMatrix(const KIVMathVector& v) {
    return {0, -v.z, v.y, v.z, 0, -v.x, -v.y, v.x, 0};
}

/// The sum of the products a x b, given the sum of the products a b^T.
inline KIVMathVector CrossOfOuter(const KIVMath3x3Matrix& m) {
    return {m.GetCoef(1, 2) - m.GetCoef(2, 1), m.GetCoef(2, 0) - m.GetCoef(0, 2), m.GetCoef(0, 1) - m.GetCoef(1, 0)};
}

/// The sum of the products a . b, given the sum of the products a b^T.
inline double Trace(const KIVMath3x3Matrix& m) {
    return m.GetCoef(0, 0) + m.GetCoef(1, 1) + m.GetCoef(2, 2);
}

} // namespace kiv
