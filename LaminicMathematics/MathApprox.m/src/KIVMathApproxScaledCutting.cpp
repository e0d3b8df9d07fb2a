/*
 * Keeps the margin and scale that cuttings share, and checks a cutting's answers before they are
 * used. AskCut and AskCuts hand over unwritten values, call the cutting and return nothing if it
 * refuses or if a cut is missing or not strictly inside the interval.
 */
#include "KIVMathApproxScaledCutting.h"

#include "KIVMathReport.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVTolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Comparisons with NaN are false, so a cut left unwritten fails IsInside.
constexpr double kUnwritten = std::numeric_limits<double>::quiet_NaN();

bool IsInside(const KIVMathInterval& interval, double cut) {
    return interval.low < cut && cut < interval.high;
}

} // namespace

int KIVMathApproxScaledCutting::SetScale(double scale) {
    const int isAllowed = IsKIVZMDScaleCategoryAllowed(KIVTolerance::ConvertScaleToScaleCategory(scale));
    // A refused scale puts the margin back to its unscaled size instead of keeping the former
    // scale.
    _scale = isAllowed ? scale : 1;
    // Non-zero on success too, unlike the other setters.
    return isAllowed ? isAllowed : KIV_REPORT(" Invalid scale, scale is set to 1. ", kiv::kFailure);
}

bool KIVMathApproxScaledCutting::IsUsable(double a, double b, double cut) const {
    return std::abs(cut - a) >= Margin() && std::abs(b - cut) >= Margin();
}

bool KIVMathApproxScaledCutting::HasNewerRules(const KIVSoftwareConfiguration* config) {
    return GetZMDLevel(config, "Bid") >= KIVZMDVersionLevel_MarshMallow_Level10;
}

std::vector<double> KIVMathApproxScaledCutting::ListOf(const double* values, int count) {
    return values && count > 0 ? std::vector<double>(values, values + count) : std::vector<double>();
}

void KIVMathApproxScaledCutting::ReportRefusal() {
    KIV_REPORT(" PerformValue KO!", kiv::kFailure);
}

std::optional<double> kiv::AskCut(KIVMathApproxCutting& cutting, const KIVMathInterval& interval) {
    double cut = kUnwritten;
    if (!cutting.Value(interval.low, interval.high, cut) || !IsInside(interval, cut)) return std::nullopt;
    return cut;
}

std::optional<std::vector<double>> kiv::AskCuts(KIVMathApproxCutting& cutting, const KIVMathInterval& interval,
                                                int nbParts) {
    // One part needs no cut, so the cutting is not asked and the list stays empty; nbParts must be
    // at least 1.
    std::vector<double> cuts(nbParts - 1, kUnwritten);
    if (!cuts.empty() && !cutting.Values(interval.low, interval.high, nbParts - 1, cuts.data())) return std::nullopt;
    if (!std::ranges::all_of(cuts, [&](double cut) { return IsInside(interval, cut); })) return std::nullopt;
    // Sorting brings equal cuts together, so the duplicate in {3, 1, 3} is found.
    std::ranges::sort(cuts);
    if (std::ranges::adjacent_find(cuts) != cuts.end()) return std::nullopt;
    return cuts;
}
