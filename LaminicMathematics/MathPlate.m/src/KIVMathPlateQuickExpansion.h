#pragma once

#include "KIVMathPlateFunctionImp.h"
#include "KIVMathPlateQuickWorkspace.h"

#include <complex>

/// The far field of the centres in a disc: a truncated multipole expansion in complex arithmetic.
///
/// With z the offset from the middle of the disc in units of its radius, so that no power overflows, and z* its
/// conjugate, the field is, for each coordinate,
///
///     ln(distance^2) Re sum L(j, e) z*^j z^e  +  Re sum M(j, e) z*^j z^e,      0 <= j <= m - 1, e <= j,
///
/// with e >= 0 in the first sum and j + e >= -nTerms in the second. A term with e > j is stored as its conjugate.
class KIVMathPlateQuickExpansion {
public:
    KIVMathPlateQuickExpansion() = default;
    KIVMathPlateQuickExpansion(const KIVMathPlateQuickWorkspace& workspace, std::span<const KIVMathPlateCentre> centres,
                               const KIVgp_XY& middle, double radius, int nTerms);

    /// The expansion of the derivative along axis 0 (u) or 1 (v).
    KIVMathPlateQuickExpansion Derivative(int axis) const;

    /// The field at an offset from the middle, from the terms of total degree -nTerms and above. That may be fewer
    /// than were built.
    KIVMathVector Evaluate(const KIVMathVector2D& offset, double logSquareDistance, int nTerms) const;

private:
    using Complex = std::complex<double>;

    /// One complex number for each coordinate.
    struct Triple {
        KIVMathVector real;
        KIVMathVector imaginary;

        Triple operator*(Complex c) const {
            return {real * c.real() - imaginary * c.imag(), real * c.imag() + imaginary * c.real()};
        }
        void operator+=(const Triple& other) {
            real += other.real;
            imaginary += other.imaginary;
        }
        Triple Conjugate() const { return {real, -imaginary}; }
    };

    /// Row r, entry k: the sum of c w*^r w^k over centres of coefficient c and offset w.
    using Moments = std::vector<std::vector<Triple>>;

    KIVMathPlateQuickExpansion(int degree, double radius, int nTerms);
    KIVMathPlateQuickExpansion Zero() const { return {_degree, _radius, _nTerms}; }

    // Each row j starts at e = j and goes down.
    static int LogRow(int j) { return j * (j + 1) / 2; }
    int PowerRow(int j) const { return j * (_nTerms + j); }

    void AddLogTerm(int j, int e, const Triple& coefficient);
    void AddPowerTerm(int j, int e, const Triple& coefficient);
    void Add(const KIVMathPlateQuickExpansion& other);
    void AddToMoments(const KIVgp_XYZ& coefficient, Complex w, Moments& moments) const;
    void AddKernels(const KIVMathPlateQuickWorkspace& workspace, const Moments& moments);
    static KIVMathVector SumRow(const Triple* row, const Complex* powers, int count);

    int _degree = 0; // m - 1
    int _nTerms = 0;
    double _radius = 1;
    std::vector<Triple> _logCoefs;
    std::vector<Triple> _powerCoefs;
};
