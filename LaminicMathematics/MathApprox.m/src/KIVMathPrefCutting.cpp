/*
 * Chooses where to cut an interval, favouring points of a given list over the middle. Value picks
 * one candidate by the rule of the mode and lets IsUsable judge it; Values divides the interval
 * and calls Value on each inner part. A nonzero mode counts only when HasNewerRules holds.
 */
#include "KIVMathApproxOperators.h"
#include "KIVMathApproxScaledCutting.h"
#include "KIVMathReport.h"

#include <cmath>

namespace {

constexpr double kMargin = 1e-8;
// Shares of the interval's length, in the balanced mode.
constexpr double kReach = 0.45;
constexpr double kSymmetryTolerance = 0.001;

class KIVMathPrefCutting final : public KIVMathApproxScaledCutting {
public:
    KIVMathPrefCutting(const KIVSoftwareConfiguration* config, int n, const double* points, unsigned char mode)
        : KIVMathApproxScaledCutting(kMargin), _preferred(ListOf(points, n)), _hasNewerRules(HasNewerRules(config)),
          _isBalanced(_hasNewerRules && mode != 0) {}

    bool Value(double a, double b, double& cut) override {
        const double candidate = _isBalanced ? BalancedCandidate(a, b) : NearestCandidate(a, b);
        const bool isUsable = IsUsable(a, b, candidate);
        // A refused candidate is still written in the nearest mode, but in the balanced mode cut
        // keeps what it held.
        if (isUsable || !_isBalanced) cut = candidate;
        return isUsable;
    }

    /// One cut in each of the n middle parts of n + 2 equal ones.
    bool Values(double a, double b, int n, double* cuts) override {
        if (!cuts) return KIV_REPORT_NULL(kiv::kNullInput) == 0;
        // For n = 2 on [0, 4] the step is 1 and the parts are [1, 2] and [2, 3].
        const double step = (b - a) / (n + 2.0);
        for (int i = 0; i < n; ++i) {
            double start = a + (i + 1) * step, end = a + (i + 2) * step;
            if (_hasNewerRules) {
                cuts[i] = (start + end) / 2;
                // Only the search window moves its outer end; the middle stored above still
                // belongs to the plain part.
                if (i == 0) start = a + kEndInset * step;
                if (i == n - 1) end = b - kEndInset * step;
            }
            if (!Value(start, end, cuts[i])) {
                ReportRefusal();
                return false;
            }
        }
        return true;
    }

private:
    double NearestCandidate(double a, double b) const {
        const double middle = (a + b) / 2;
        double candidate = middle, reach = std::abs(a - b) / 2;
        // Each new point must beat the best so far by more than Margin(), so on a tie the earlier
        // one stays, and a point within the margin of an end is passed over.
        for (const double point : _preferred)
            if (std::abs(middle - point) < reach - Margin()) {
                candidate = point;
                reach = std::abs(middle - point);
            }
        return candidate;
    }

    /// The nearest point, unless another one mirrors it about the middle.
    double BalancedCandidate(double a, double b) const {
        const double middle = (a + b) / 2, length = std::abs(b - a);
        double candidate = middle, reach = kReach * length;
        bool hasPoint = false, isMirrored = false;
        for (const double point : _preferred) {
            const bool mirrors = std::abs(2 * middle - candidate - point) < kSymmetryTolerance * length;
            // The candidate starts as the middle itself, so without hasPoint a lone point close to
            // the middle would count as its own mirror image.
            if (hasPoint && mirrors) isMirrored = true;
            if (std::abs(middle - point) < reach) {
                candidate = point;
                reach = std::abs(middle - point);
                hasPoint = true;
                // With 0.3 and 0.7 on [0, 1] the pair is mirrored and the middle, 0.5, wins. A
                // further point 0.6 is nearer and mirrors neither, so it clears the flag and is
                // chosen.
                if (!mirrors) isMirrored = false;
            }
        }
        return isMirrored ? middle : candidate;
    }

    std::vector<double> _preferred;
    bool _hasNewerRules;
    bool _isBalanced;
};

} // namespace

KIVMathApproxCutting* CreatePrefCutting(KIVSoftwareConfiguration* config, int n, const double* iCutPnts,
                                        unsigned char mode) {
    KIV_ASSERT(NULL != iCutPnts);
    return kiv::CreateOrNull<KIVMathPrefCutting>(config, n, iCutPnts, mode);
}
