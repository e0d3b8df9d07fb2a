#include "KIVMathPlateQuickExpansion.h"

#include "KIVMathPlateKernel.h"

#include <map>

namespace {

constexpr int kMaxPowers = KIVMathPlateQuickWorkspace::kMaxTerms + 2 * KIVMathPlateQuickWorkspace::kMaxDegree + 1;

/// Without the recovery of infinities that makes the standard product slow.
std::complex<double> Times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

} // namespace

KIVMathPlateQuickExpansion::KIVMathPlateQuickExpansion(int degree, double radius, int nTerms)
    : _degree(degree), _nTerms(nTerms), _radius(radius), _logCoefs(LogRow(degree + 1)),
      _powerCoefs(PowerRow(degree + 1)) {}

KIVMathPlateQuickExpansion::KIVMathPlateQuickExpansion(const KIVMathPlateQuickWorkspace& workspace,
                                                       std::span<const KIVMathPlateCentre> centres,
                                                       const KIVgp_XY& middle, double radius, int nTerms)
    : KIVMathPlateQuickExpansion(workspace.Degree(), radius, nTerms) {
    // Derivation is linear: centres of equal orders are summed first, then derived together.
    std::map<std::pair<int, int>, Moments> groups;
    for (const KIVMathPlateCentre& centre : centres) {
        const KIVMathVector2D w = (centre.point - middle) / radius;
        AddToMoments(centre.coefficient, {w.x, w.y}, groups[{centre.idu, centre.idv}]);
    }
    for (const auto& [orders, moments] : groups) {
        KIVMathPlateQuickExpansion group = Zero();
        group.AddKernels(workspace, moments);
        for (int i = 0; i < orders.first; ++i) group = group.Derivative(0);
        for (int i = 0; i < orders.second; ++i) group = group.Derivative(1);
        Add(group);
    }
}

void KIVMathPlateQuickExpansion::AddToMoments(const KIVgp_XYZ& coefficient, Complex w, Moments& moments) const {
    if (moments.empty()) moments.assign(_degree + 1, std::vector<Triple>(_nTerms + 2 * _degree + 1));
    Complex first = 1;
    for (std::vector<Triple>& row : moments) {
        Complex power = first;
        for (Triple& moment : row) {
            moment += {coefficient * power.real(), coefficient * power.imag()};
            power = Times(power, w);
        }
        first = Times(first, std::conj(w));
    }
}

// With p = m - 1 and t = w / z, the kernel of a centre at w is (-1)^m radius^2p times
//     ln(distance^2) (z* - w*)^p z^p (1 - t)^p  +  2 Re (z* - w*)^p z^p (1 - t)^p ln(1 - t).
void KIVMathPlateQuickExpansion::AddKernels(const KIVMathPlateQuickWorkspace& workspace, const Moments& moments) {
    const int p = _degree;
    const double scale = KIVMathPlateKernel::Parity(p + 1) * KIVMathPlateKernel::Power(_radius, 2 * p);
    for (int j = 0; j <= p; ++j) {
        const std::vector<Triple>& row = moments[p - j];
        const double factor = scale * workspace.PowerSeries(p - j);
        for (int k = 0; k <= p; ++k) AddLogTerm(j, p - k, row[k] * (factor * workspace.PowerSeries(k)));
        for (int k = 1; k <= _nTerms + p + j; ++k)
            AddPowerTerm(j, p - k, row[k] * (2 * factor * workspace.LogSeries(k)));
    }
}

void KIVMathPlateQuickExpansion::AddLogTerm(int j, int e, const Triple& coefficient) {
    if (e > j) return AddLogTerm(e, j, coefficient.Conjugate());
    _logCoefs[LogRow(j) + j - e] += coefficient;
}

void KIVMathPlateQuickExpansion::AddPowerTerm(int j, int e, const Triple& coefficient) {
    if (e > j) return AddPowerTerm(e, j, coefficient.Conjugate());
    if (j + e >= -_nTerms) _powerCoefs[PowerRow(j) + j - e] += coefficient;
}

void KIVMathPlateQuickExpansion::Add(const KIVMathPlateQuickExpansion& other) {
    for (std::size_t i = 0; i < _logCoefs.size(); ++i) _logCoefs[i] += other._logCoefs[i];
    for (std::size_t i = 0; i < _powerCoefs.size(); ++i) _powerCoefs[i] += other._powerCoefs[i];
}

// d/du = d/dz + d/dz* and d/dv = i (d/dz - d/dz*), over the radius. The logarithm gives 1 / z and 1 / z*.
KIVMathPlateQuickExpansion KIVMathPlateQuickExpansion::Derivative(int axis) const {
    const Complex alongZ = (axis == 0 ? Complex(1, 0) : Complex(0, 1)) / _radius;
    const Complex alongConjugate = std::conj(alongZ);
    KIVMathPlateQuickExpansion derivative = Zero();
    for (int j = 0; j <= _degree; ++j) {
        for (int e = j; e >= 0; --e) {
            const Triple& coefficient = _logCoefs[LogRow(j) + j - e];
            if (e > 0) derivative.AddLogTerm(j, e - 1, coefficient * (alongZ * double(e)));
            if (j > 0) derivative.AddLogTerm(j - 1, e, coefficient * (alongConjugate * double(j)));
            derivative.AddPowerTerm(j, e - 1, coefficient * alongZ);
            derivative.AddPowerTerm(j - 1, e, coefficient * alongConjugate);
        }
        for (int e = j; j + e >= -_nTerms; --e) {
            const Triple& coefficient = _powerCoefs[PowerRow(j) + j - e];
            derivative.AddPowerTerm(j, e - 1, coefficient * (alongZ * double(e)));
            if (j > 0) derivative.AddPowerTerm(j - 1, e, coefficient * (alongConjugate * double(j)));
        }
    }
    return derivative;
}

KIVMathVector KIVMathPlateQuickExpansion::SumRow(const Triple* row, const Complex* powers, int count) {
    KIVMathVector sum;
    for (int k = 0; k < count; ++k) sum += row[k].real * powers[k].real() - row[k].imaginary * powers[k].imag();
    return sum;
}

// z*^j z^e = |z|^2j z^-(j-e), so every row is a series in 1 / z, and the rows form a polynomial in |z|^2.
KIVMathVector KIVMathPlateQuickExpansion::Evaluate(const KIVMathVector2D& offset, double logSquareDistance,
                                                   int nTerms) const {
    const KIVMathVector2D z = offset / _radius;
    const double square = z.SquareNorm();
    std::array<Complex, kMaxPowers> powers;
    powers[0] = 1;
    powers[1] = {z.x / square, -z.y / square};
    for (int k = 2; k <= nTerms + 2 * _degree; ++k) powers[k] = Times(powers[k / 2], powers[k - k / 2]);

    KIVMathVector sum;
    for (int j = _degree; j >= 0; --j)
        sum = sum * square + logSquareDistance * SumRow(&_logCoefs[LogRow(j)], powers.data(), j + 1) +
              SumRow(&_powerCoefs[PowerRow(j)], powers.data(), nTerms + 2 * j + 1);
    return sum;
}
