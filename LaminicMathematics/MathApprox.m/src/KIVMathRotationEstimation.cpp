/*
 * Estimates the rotation that best turns weighted vectors u onto their partners v, from the
 * singular value decomposition of their correlation. Each added term goes into two sums: a plain
 * one, and one kept with a common binary exponent for data whose products leave the range of a
 * double. The getters that are not handed a rotation share one cached quaternion, so the terms
 * must be added before the first of them is called, and Reset starts a new estimate.
 */
#include "KIVMathRotationEstimation.h"

#include "KIVMathMxNMatrix.h"
#include "KIVMathReport.h"
#include "KIVTolerance.h"

namespace {

/// The matrix with its rounding noise set to zero.
KIVMathMxNMatrix Cleaned(const KIVMath3x3Matrix& matrix) {
    // Chained hypot calls give the Frobenius norm without squaring entries, which could overflow
    // or underflow.
    double norm = 0;
    for (int k = 0; k < 9; ++k) norm = std::hypot(norm, matrix.GetCoef(k / 3, k % 3));
    KIVMathMxNMatrix cleaned(3, 3);
    for (int k = 0; k < 9; ++k) {
        // The threshold is relative to the norm, so multiplying the whole matrix by a power of two
        // does not change which entries are dropped.
        const double value = matrix.GetCoef(k / 3, k % 3);
        cleaned.SetCoef(k / 3, k % 3, std::abs(value) < KIVTolerance::GetMachineEpsilon() * norm ? 0 : value);
    }
    return cleaned;
}

/// The binary exponent of the largest of the values, 0 when that is zero or not finite.
int ExponentOf(std::initializer_list<double> values) {
    double largest = 0;
    for (const double value : values) largest = std::max(largest, std::abs(value));
    // ilogb of zero or infinity gives an extreme integer that would ruin the sums of exponents,
    // hence the 0. For 3 and -10 the largest is 10 and the result is 3, as 8 <= 10 < 16.
    return largest > 0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
}

int ExponentOf(const KIVMathVector& v) {
    return ExponentOf({v.x, v.y, v.z});
}

KIVMathVector Scaled(const KIVMathVector& v, int exponent) {
    return {std::ldexp(v.x, exponent), std::ldexp(v.y, exponent), std::ldexp(v.z, exponent)};
}

KIVMath3x3Matrix Scaled(KIVMath3x3Matrix matrix, int exponent) {
    for (int k = 0; k < 9; ++k) matrix.SetCoef(k / 3, k % 3, std::ldexp(matrix.GetCoef(k / 3, k % 3), exponent));
    return matrix;
}

bool IsFinite(const KIVMath3x3Matrix& matrix) {
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(matrix.GetCoef(k / 3, k % 3))) return false;
    return true;
}

/// Whether every entry is finite and the largest a normal number, so that the rounding of the products that formed it
/// is negligible beside it.
bool IsInRange(const KIVMath3x3Matrix& matrix) {
    // std::max passes over a NaN entry here, so the separate IsFinite test is what catches it.
    double largest = 0;
    for (int k = 0; k < 9; ++k) largest = std::max(largest, std::abs(matrix.GetCoef(k / 3, k % 3)));
    return IsFinite(matrix) && std::isnormal(largest);
}

KIVMath3x3Matrix As3x3(const KIVMathMxNMatrix& matrix) {
    const double* m = matrix.GetCoefficients();
    return {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
}

} // namespace

int KIVMathRotationEstimation::AddVectors(const KIVMathVector& u, const KIVMathVector& v, double weight) {
    _correlation += KIVMath3x3Matrix::Outer(weight * u, v);
    // Each factor is brought to a largest magnitude in [1, 2) before multiplying, so no product
    // reaches 8. With u and v near 1e200 and weight 1, the plain product overflows, while here the
    // exponents 664 + 664 + 0 carry the size.
    const int uExponent = ExponentOf(u), vExponent = ExponentOf(v), weightExponent = ExponentOf({weight});
    AddScaled(
        KIVMath3x3Matrix::Outer(std::ldexp(weight, -weightExponent) * Scaled(u, -uExponent), Scaled(v, -vExponent)),
        uExponent + vExponent + weightExponent);
    return 0;
}

int KIVMathRotationEstimation::AddMatrix(const KIVMath3x3Matrix& matrix, double weight) {
    // The transpose takes the place of u v^T in the correlation, so a rotation matrix added alone
    // is estimated as itself.
    _correlation += matrix.Transposed() * weight;
    const KIVMathVector x = matrix.GetRow(0), y = matrix.GetRow(1), z = matrix.GetRow(2);
    const int matrixExponent = ExponentOf({x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z});
    const int weightExponent = ExponentOf({weight});
    AddScaled(Scaled(matrix.Transposed(), -matrixExponent) * std::ldexp(weight, -weightExponent),
              matrixExponent + weightExponent);
    return 0;
}

// Keeps the invariant that the true sum is _scaledCorrelation times 2^_exponent.
void KIVMathRotationEstimation::AddScaled(const KIVMath3x3Matrix& term, int exponent) {
    // A zero term may come with a meaningless exponent, which could shift a tiny sum down until it
    // underflows.
    if (term == KIVMath3x3Matrix::Zero()) return;
    if (_scaledCorrelation == KIVMath3x3Matrix::Zero()) _exponent = exponent;
    // The common exponent rises to the larger one, so both shifts go downwards and cannot
    // overflow. With _exponent 3 and a term at 5, the sum is multiplied by 2^-2; a later term at 1
    // is multiplied by 2^-4.
    if (exponent > _exponent) {
        _scaledCorrelation = Scaled(_scaledCorrelation, _exponent - exponent);
        _exponent = exponent;
    }
    _scaledCorrelation += Scaled(term, exponent - _exponent);
}

int KIVMathRotationEstimation::GetEstimedRotation(KIVMathQuaternion& rotation) {
    // On failure the caller's rotation keeps its value.
    if (const int status = ComputeEstimedRotation()) return status;
    rotation = _rotation;
    return 0;
}

int KIVMathRotationEstimation::GetEstimedRotation(KIVMath3x3Matrix& rotation) {
    if (const int status = ComputeEstimedRotation()) return status;
    rotation = _rotation.QuaternionToRotMatrix();
    return 0;
}

int KIVMathRotationEstimation::GetEstimedTransformation(const KIVMathPoint& from, const KIVMathPoint& to,
                                                        KIVMathTransformation& motion) {
    if (const int status = ComputeEstimedRotation()) return status;
    return GetEstimedTransformation(from, to, _rotation, motion);
}

int KIVMathRotationEstimation::GetEstimedTransformation(const KIVMathPoint& from, const KIVMathPoint& to,
                                                        const KIVMathQuaternion& rotation,
                                                        KIVMathTransformation& motion) {
    const KIVMath3x3Matrix matrix = rotation.QuaternionToRotMatrix();
    // This makes the motion carry from exactly onto to, up to rounding. For a quarter turn about
    // z, from (1, 0, 0) and to (5, 0, 0), the turned point is (0, 1, 0) and the translation (5,
    // -1, 0).
    const KIVMathVector translation = to.AsVector() - matrix * from.AsVector();
    if (!translation.IsFinite()) return KIV_REPORT("The motion is not finite", kiv::kFailure);
    motion = KIVMathTransformation(matrix, translation);
    return 0;
}

void KIVMathRotationEstimation::Reset() {
    *this = KIVMathRotationEstimation();
}

int KIVMathRotationEstimation::ComputeEstimedRotation() {
    if (_computed) return 0;
    // The rotation does not change when the correlation is scaled.
    const bool isScaled =
        !IsInRange(_correlation) && IsFinite(_scaledCorrelation) && _scaledCorrelation != KIVMath3x3Matrix::Zero();
    KIVMathMxNMatrix left, right;
    double sigma[3];
    // The scaled sum serves only when the plain one is out of range and the scaled one is finite
    // and not zero; otherwise the plain one is decomposed.
    if (Cleaned(isScaled ? _scaledCorrelation : _correlation).SVD(left, sigma, right) != 0)
        return KIV_REPORT("The correlation is not finite", kiv::kFailure);

    const KIVMath3x3Matrix uT = As3x3(left).Transposed(), v = As3x3(right);
    // A product of orthogonal matrices has determinant 1 or -1. Negating one row of uT flips the
    // sign, so the quaternion step below receives a proper rotation.
    KIVMath3x3Matrix r = v * uT;
    // The nearest rotation to a reflection gives way along the least singular direction.
    if (r.Determinant() < 0) r = v * KIVMath3x3Matrix::FromRows(uT.GetRow(0), uT.GetRow(1), -uT.GetRow(2));

    double m[9];
    for (int k = 0; k < 9; ++k) m[k] = r.GetCoef(k / 3, k % 3);
    _computed = true;
    return RotMatrixToQuaternion(m, _rotation);
}

int KIVMathRotationEstimation::RotMatrixToQuaternion(const double m[9], KIVMathQuaternion& rotation) {
    if (!m) return KIV_REPORT_NULL(kiv::kNullInput);
    // Each case is the quaternion times four times one of its components, the one that comes out positive.
    const double trace = m[0] + m[4] + m[8];
    // For a rotation the chosen component of q is at least 1, which keeps the normalisation well
    // away from zero. The identity has trace 3 and gives (4, 0, 0, 0); a half turn about x has
    // diagonal 1, -1, -1 and trace -1, and gives (0, 4, 0, 0).
    KIVMathQuaternion q;
    if (trace >= 0)
        q = {1 + trace, m[7] - m[5], m[2] - m[6], m[3] - m[1]};
    else if (m[0] > m[4] && m[0] > m[8])
        q = {m[7] - m[5], 1 + m[0] - m[4] - m[8], m[3] + m[1], m[6] + m[2]};
    else if (m[4] > m[8])
        q = {m[2] - m[6], m[3] + m[1], 1 + m[4] - m[0] - m[8], m[7] + m[5]};
    else
        q = {m[3] - m[1], m[6] + m[2], m[7] + m[5], 1 + m[8] - m[0] - m[4]};

    // Dividing by the norm removes the factor left by the case above, along with small rounding
    // errors in m.
    const double norm = std::hypot(q.w, std::hypot(q.x, q.y, q.z));
    if (!std::isfinite(norm)) return KIV_REPORT("The rotation is not finite", kiv::kFailure);
    rotation = {q.w / norm, q.x / norm, q.y / norm, q.z / norm};
    return 0;
}
