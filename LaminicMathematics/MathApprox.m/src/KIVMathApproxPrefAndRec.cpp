/*
 * Chooses cuts from two lists of values: a preferred value wins over a recommended one, which has
 * to lie near the middle, and the middle is the usual last resort. Value makes one cut, while
 * Values lets Spread lay out n equal parts and cuts each on its own. Both end in the private
 * Value, which searches the recommended list and starts the preferred search from that result.
 */
#include "KIVMathApproxOperators.h"
#include "KIVMathApproxScaledCutting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMargin = 1e-7;
constexpr double kDefaultRatio = 1.1;

/// The search for the value of a list that lies nearest the middle of an interval.
struct NearestSearch {
    /// The nearest value within reach, if none mirrors it; else the candidate when there is none, or the fallback.
    double Run(const std::vector<double>& values, double reach, double margin, double candidate,
               double fallback) const {
        // Two values equally far on either side of the middle give no reason to choose, so the
        // fallback is returned. With middle 5, reach 5 and tolerance 0.1, the values 4 and 6
        // cancel out, but a later 5.5 is nearer and is taken.
        bool isMirrored = false;
        for (const double value : values) {
            const bool mirrors = std::abs(2 * middle - candidate - value) < symmetryTolerance;
            if (std::abs(middle - value) < reach - margin) {
                candidate = value;
                reach = std::abs(middle - value);
                isMirrored = mirrors;
            } else if (mirrors) {
                isMirrored = true;
            }
        }
        return isMirrored ? fallback : candidate;
    }

    // Value fills these fields by position, so their order matters.
    double middle;
    double symmetryTolerance;
};

class KIVMathApproxPrefAndRec final : public KIVMathApproxScaledCutting {
public:
    KIVMathApproxPrefAndRec(const KIVSoftwareConfiguration* config, int nPref, const double* preferred, int nRec,
                            const double* recommended, double ratio, const KIVMathInterval* range, double fraction)
        : KIVMathApproxScaledCutting(kMargin), _preferred(ListOf(preferred, nPref)),
          _recommended(ListOf(recommended, nRec)), _ratio(ratio <= 1 ? kDefaultRatio : ratio), _fraction(fraction),
          _hasNewerRules(HasNewerRules(config)) {
        if (range) _range = *range;
    }

    bool Value(double a, double b, double& cut) override {
        cut = (a + b) / 2;
        return Value(a, b, cut, true);
    }

    /// Goes on after a refusal, and answers for the last cut alone.
    bool Values(double a, double b, int n, double* cuts) override {
        if (!cuts) return false;
        if (n < 1) return true;
        const KIVMathInterval spread = Spread(a, b, n);
        const double step = spread.Length() / n;
        bool isUsable = true;
        for (int i = 0; i < n; ++i) {
            double start = spread.low + i * step, end = spread.low + (i + 1) * step;
            if (_hasNewerRules) {
                // Set before the inset, so the incoming cut is the middle of the whole part.
                cuts[i] = (start + end) / 2;
                if (i == 0) start += kEndInset * step;
                if (i == n - 1) end -= kEndInset * step;
            }
            isUsable = Value(start, end, cuts[i], false);
            if (isUsable) continue;
            ReportRefusal();
            cuts[i] = (start + end) / 2;
        }
        return isUsable;
    }

private:
    /// Under the newer rules the incoming cut, rather than the middle, stands when no value suits.
    bool Value(double a, double b, double& cut, bool useRange) const {
        double low = a, high = b;
        // For 0 to 10 with a range from 2 to 20, low becomes 2 and the middle 6. Values passes
        // false, since Spread has already allowed for the range.
        if (useRange && _range) {
            if (a < _range->low && _range->low <= b) low = _range->low;
            if (_range->high >= low) high = std::min(_range->high, b);
        }
        const double middle = (low + high) / 2;
        const NearestSearch search{middle, (b - a) * _fraction};
        // This keeps the longer piece within _ratio times the shorter: for 0 to 10 and 1.1 the
        // reach is |10 / 2.1 - 5| = 0.238, so recommended values from about 4.762 to 5.238
        // qualify.
        const double ratioReach = std::abs((_ratio * low + high) / (_ratio + 1) - middle);
        const double recommended = search.Run(_recommended, ratioReach, 0, _hasNewerRules ? cut : middle, middle);
        cut = search.Run(_preferred, std::abs(low - high) / 2, Margin(), recommended, recommended);
        return IsUsable(a, b, cut);
    }

    /// The interval whose n equal parts receive one cut each.
    KIVMathInterval Spread(double a, double b, int n) const {
        if (!_range) {
            // With n = 3 on 0 to 10 the step is 2, the parts fill 2 to 8 and their middles are 3,
            // 5 and 7.
            const double step = (b - a) / (n + 2.0);
            return {a + step, b - step};
        }
        // With n = 2 and a range from 0 to 8 well inside the interval, each end moves out by 2,
        // which gives -2 to 10 and middles at 1 and 7.
        const double widening = (1 - 1.0 / n) * _range->Length() / n;
        KIVMathInterval spread(a, b);
        if (a < _range->low && _range->low <= b) spread.low = std::max(_range->low - widening, a);
        if (spread.low <= _range->high && _range->high < b) spread.high = std::min(_range->high + widening, b);
        return spread;
    }

    std::vector<double> _preferred;
    std::vector<double> _recommended;
    double _ratio;
    double _fraction;
    std::optional<KIVMathInterval> _range;
    bool _hasNewerRules;
};

} // namespace

KIVMathApproxCutting* CreatePrefAndRecCutting(KIVSoftwareConfiguration* config, int nPref, const double* preferred,
                                              int nRec, const double* recommended, double ratio,
                                              const KIVMathInterval* range, double fraction) {
    return kiv::CreateOrNull<KIVMathApproxPrefAndRec>(config, nPref, preferred, nRec, recommended, ratio, range,
                                                      fraction);
}
