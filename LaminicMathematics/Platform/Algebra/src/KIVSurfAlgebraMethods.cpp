/*
 * Checks the arguments of raw vector operations, then runs the arithmetic. Addition and
 * subtraction go through the scaled addition, with factors 1 and -1, so that one check serves all
 * three.
 */
#include "KIVSurfAlgebraMethods.h"

#include "VectorKernels.h"

namespace {

// A null pointer passes only with n = 0, and a negative n fails whatever the pointer.
bool IsVector(const double* a, int n) {
    return n == 0 || (n > 0 && a);
}

} // namespace

int KIVSurfAlgebraMethods::VectorDotProduct(const double* a, const double* b, int n, double& result) {
    if (!IsVector(a, n) || !IsVector(b, n)) return 1;
    result = kiv::Dot(a, b, n);
    return 0;
}

int KIVSurfAlgebraMethods::VectorDotProductNormalised(const double* a, const double* b, int n, double& result) {
    if (VectorDotProduct(a, b, n, result) != 0) return 1;
    // Skipped for n = 0, where the sum is already 0 and dividing would give NaN.
    if (n > 0) result /= n;
    return 0;
}

int KIVSurfAlgebraMethods::ScaleVector(double* a, double factor, int n) {
    if (!IsVector(a, n)) return 1;
    for (int i = 0; i < n; ++i) a[i] *= factor;
    return 0;
}

int KIVSurfAlgebraMethods::AddVector(const double* a, double* b, int n) {
    return AddScaledVector(a, 1.0, b, n);
}

int KIVSurfAlgebraMethods::AddScaledVector(const double* a, double factor, double* b, int n) {
    if (!IsVector(a, n) || !IsVector(b, n)) return 1;
    kiv::AddScaled(a, factor, b, n);
    return 0;
}

int KIVSurfAlgebraMethods::SubstractVector(const double* a, double* b, int n) {
    return AddScaledVector(a, -1.0, b, n);
}
