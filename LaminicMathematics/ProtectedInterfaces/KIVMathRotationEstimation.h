#pragma once

#include "KIVMathQuaternion.h"
#include "KIVMathTransformation.h"

/// Estimates the rotation R that best maps weighted vectors u onto their partners v, or that best averages weighted
/// rotations (Kabsch's method). R is never a reflection; where the data leave it open, it is one of those that fit.
///
/// Add the data, then ask for the estimate. The first answer is kept: later additions change nothing until Reset.
/// Operations return 0; the estimates return 1, with their output untouched, when the data are not finite. Vectors of
/// any finite length serve, even those whose products are below or beyond the range of double. One object serves one
/// thread at a time.
class KIV_EXPORT KIVMathRotationEstimation {
public:
    /// Asks that v = R u.
    int AddVectors(const KIVMathVector& u, const KIVMathVector& v, double weight);
    /// Asks that R = matrix.
    int AddMatrix(const KIVMath3x3Matrix& matrix, double weight);

    int GetEstimedRotation(KIVMath3x3Matrix& rotation);
    int GetEstimedRotation(KIVMathQuaternion& rotation);

    /// The rigid motion x -> to + R (x - from).
    int GetEstimedTransformation(const KIVMathPoint& from, const KIVMathPoint& to, KIVMathTransformation& motion);
    /// The same for a given rotation.
    static int GetEstimedTransformation(const KIVMathPoint& from, const KIVMathPoint& to,
                                        const KIVMathQuaternion& rotation, KIVMathTransformation& motion);

    /// Forgets the data and the estimate.
    void Reset();

    /// The unit quaternion of a rotation matrix given row by row. Its scalar is positive when the trace is not
    /// negative; otherwise its largest vector component is.
    static int RotMatrixToQuaternion(const double m[9], KIVMathQuaternion& rotation);

private:
    int ComputeEstimedRotation();
    /// Adds a term given as term * 2^exponent to the scaled correlation.
    void AddScaled(const KIVMath3x3Matrix& term, int exponent);

    /// The weighted sum of the products, as they come.
    KIVMath3x3Matrix _correlation = KIVMath3x3Matrix::Zero();
    /// The same sum times 2^-_exponent, each term formed from factors brought near 1, so that no product leaves the
    /// range of double. It stands in for the other when that one underflows or overflows.
    KIVMath3x3Matrix _scaledCorrelation = KIVMath3x3Matrix::Zero();
    int _exponent = 0;
    KIVMathQuaternion _rotation;
    bool _computed = false;
};
