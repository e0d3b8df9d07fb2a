#pragma once

#include "KIVMathApproxCutting.h"

#include <optional>
#include <vector>

/// What the library's cuttings share: a least distance from a cut to the ends of its interval, and its scale.
class KIVMathApproxScaledCutting : public KIVMathApproxCutting {
public:
    int SetScale(double scale) final;

protected:
    /// The share of a step by which Values keeps clear of the outer ends, where the configuration asks for it.
    static constexpr double kEndInset = 0.01;

    explicit KIVMathApproxScaledCutting(double unscaledMargin) : _unscaledMargin(unscaledMargin) {}

    double Margin() const { return _scale * _unscaledMargin; }
    bool IsUsable(double a, double b, double cut) const;

    /// Whether the configuration asks for the newer rules of the cuttings with lists of values.
    static bool HasNewerRules(const KIVSoftwareConfiguration* config);
    /// A copy of a caller's list, which is empty when that is null.
    static std::vector<double> ListOf(const double* values, int count);
    static void ReportRefusal();

private:
    double _unscaledMargin;
    double _scale = 1;
};

namespace kiv {

/// The cut that a cutting offers strictly inside an interval, if any.
std::optional<double> AskCut(KIVMathApproxCutting& cutting, const KIVMathInterval& interval);

/// The distinct, increasing cuts that it offers to make nbParts of the interval; nothing unless all are sound.
std::optional<std::vector<double>> AskCuts(KIVMathApproxCutting& cutting, const KIVMathInterval& interval, int nbParts);

} // namespace kiv
