#pragma once

#include <array>
#include <vector>

/// The constants of the far-field expansions of the kernel of order m, with p = m - 1.
class KIVMathPlateQuickWorkspace {
public:
    static constexpr int kMaxDegree = 8;
    static constexpr int kMaxTerms = 80;

    /// For m from 1 to kMaxDegree + 1.
    explicit KIVMathPlateQuickWorkspace(int order);

    int Degree() const { return _degree; }
    /// The coefficient of t^k in (1 - t)^p.
    double PowerSeries(int k) const { return _powerSeries[k]; }
    /// The coefficient of t^k in (1 - t)^p ln(1 - t), for k up to kMaxTerms + 2p.
    double LogSeries(int k) const { return _logSeries[k]; }

private:
    int _degree;
    std::array<double, kMaxDegree + 1> _powerSeries{};
    std::vector<double> _logSeries;
};
