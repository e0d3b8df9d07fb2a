/*
 * Makes reproducible random vectors and symmetric matrices, and checks solvers against them by
 * plain loops over the coefficients.
 */
#pragma once

#include "Errors.h"
#include "KIVMathNxNFullMatrix.h"
#include "KIVMathNxNFullSymMatrix.h"
#include "Random.h"

#include <vector>

namespace support {

inline std::vector<double> RandomValues(int count, std::uint64_t seed = 1) {
    Random random(seed);
    std::vector<double> values(count);
    for (double& value : values) value = random.Uniform(-1, 1);
    return values;
}

/// The largest difference between corresponding values.
inline double Difference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = 0;
    // The length of a rules: at() throws if b is shorter.
    for (std::size_t i = 0; i < a.size(); ++i) worst = Worst(worst, std::abs(a[i] - b.at(i)));
    return worst;
}

/// A x, straight from the coefficients.
inline std::vector<double> Product(const KIVMathNxNFullSymMatrix& a, const std::vector<double>& x) {
    std::vector<double> y(a.GetSize(), 0.0);
    // Visits both triangles through GetCoef, so it costs size^2 reads but relies on no solver
    // code.
    for (int i = 0; i < a.GetSize(); ++i)
        for (int j = 0; j < a.GetSize(); ++j) y[i] += a.GetCoef(i, j) * x[j];
    return y;
}

/// Entries in [-1, 1] plus `shift` on the diagonal: indefinite for 0, positive definite from `size` on.
inline KIVMathNxNFullSymMatrix RandomSymmetric(int size, double shift) {
    Random random;
    KIVMathNxNFullSymMatrix a(size);
    // Setting the lower triangle is enough for a symmetric matrix. With size 4 and shift 4, a
    // diagonal entry is at least 3 while the other three in its row add up to at most 3 in
    // magnitude.
    for (int i = 0; i < size; ++i)
        for (int j = 0; j <= i; ++j) a.SetCoef(i, j, random.Uniform(-1, 1) + (i == j ? shift : 0));
    return a;
}

inline KIVMathNxNFullMatrix Full(const KIVMathNxNFullSymMatrix& a) {
    KIVMathNxNFullMatrix full(a.GetSize());
    for (int i = 0; i < a.GetSize(); ++i)
        for (int j = 0; j < a.GetSize(); ++j) full.SetCoef(i, j, a.GetCoef(i, j));
    return full;
}

} // namespace support
