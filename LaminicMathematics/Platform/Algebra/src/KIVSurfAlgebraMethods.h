#pragma once

/// Operations on raw vectors of n doubles.
///
/// Each returns 0, or 1 with nothing changed for a negative n or a null vector of positive length. Sums are taken in
/// an order that does not depend on the processor or on the alignment of the arrays.
class KIVSurfAlgebraMethods {
public:
    KIVSurfAlgebraMethods() = delete;

    /// result = sum of a[i] b[i].
    static int VectorDotProduct(const double* a, const double* b, int n, double& result);

    /// result = (sum of a[i] b[i]) / n, and 0 for n = 0. It is bilinear: not a cosine.
    static int VectorDotProductNormalised(const double* a, const double* b, int n, double& result);

    /// a *= factor.
    static int ScaleVector(double* a, double factor, int n);

    /// b += a.
    static int AddVector(const double* a, double* b, int n);

    /// b += factor a.
    static int AddScaledVector(const double* a, double factor, double* b, int n);

    /// b -= a.
    static int SubstractVector(const double* a, double* b, int n);
};
