/*
 * Orders the centres at random and gives each a subset of close centres drawn from those not yet
 * processed. Init builds the order, its inverse and the search box; FindAllClosest then walks
 * through the positions, shrinking the window by one each time. Throughout the walk, the window is
 * the tail of _order, and _inverse has to remain the exact inverse of _order. GetSubSet reads the
 * stored subsets by centre, not by position.
 */
#include "KIVFMMFindClosestPoints.h"

#include "KIVMathRandomTool.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr unsigned kFirstSeedOffset = 79159;
constexpr unsigned kSecondSeedOffset = 77773;
constexpr double kMaxReorderWork = 8.01e6; // passes x centres
constexpr int kMinWindowPerSubset = 8;     // in a smaller window a scan beats the search box
constexpr int kPollPeriod = 1000;

} // namespace

KIVFMMFindClosestPoints::KIVFMMFindClosestPoints(std::span<const KIVMathPoint> centres, int seed, bool reorder)
    : _centres(centres) {
    Init(seed, reorder);
}

int KIVFMMFindClosestPoints::Init(int seed, bool reorder) {
    _window = Count();
    _order.resize(Count());
    std::iota(_order.begin(), _order.end(), 0);
    KIVZMDOutput::GetOut() << "KIVFMMFindClosestPoints::Init with iSeed = " << seed << '\n';
    Shuffle(seed);
    if (reorder) ReOrder();

    // The inverse is built once the order is final, since neither Shuffle nor ReOrder maintains
    // it.
    _inverse.resize(Count());
    for (int position = 0; position < Count(); ++position) _inverse[_order[position]] = position;
    _subsets.assign(Count(), {});
    _searchBox.emplace(_centres);
    return 0;
}

// Both passes draw among all positions, which is slightly biased: results depend on this very order.
void KIVFMMFindClosestPoints::Shuffle(int seed) {
    const int n = Count();
    const auto swapWithDrawn = [&](int position, double draw, double range) {
        // A draw equal to the full range would give n, one past the end, hence the clamp. With n =
        // 10, a draw at half the range picks position 5.
        std::swap(_order[position], _order[std::min(static_cast<int>(n * draw / range), n - 1)]);
    };
    std::mt19937 twister(seed + kFirstSeedOffset);
    for (int i = n - 1; i >= 0; --i) swapWithDrawn(i, static_cast<double>(twister()), 0x1p32);

    KIVMathRandomTool random(2);
    random.SRand(seed + kSecondSeedOffset);
    for (int i = 0; i < (n - 1) / 4; ++i) swapWithDrawn(i, random.Rand(), KIVMathRandomTool::RandMax());
}

/// Fills the order from its end: first the centre farthest from the mean, then each time that farthest from the chosen.
int KIVFMMFindClosestPoints::ReOrder() {
    const int n = Count();
    if (n < 1) return 0;
    int sampleSize = n;
    // The product is taken in double because n * n can overflow an int. Up to 2830 centres all are
    // reordered; 10000 centres give a sample of 801. For 20 million the size truncates to 0, and
    // the loop below still places one.
    if (static_cast<double>(n) * n > kMaxReorderWork) {
        sampleSize = static_cast<int>(kMaxReorderWork / n + 0.5);
        KIVZMDOutput::GetOut() << " Reorder subset of " << sampleSize << " points." << '\n';
    }
    KIVMathVector sum;
    for (const KIVMathPoint& centre : _centres) sum += centre.AsVector();
    const KIVMathPoint mean(sum / n);

    std::vector<double> squareDistances(n); // by position: to the mean, then to the nearest chosen centre
    for (int position = 0; position < n; ++position)
        squareDistances[position] = CentreAt(position).SquareDistanceTo(mean);
    for (int last = n - 1; last >= n - std::max(sampleSize, 1); --last) {
        const auto farthest = std::max_element(squareDistances.begin(), squareDistances.begin() + last + 1);
        // One NaN coordinate makes the mean NaN, and with it the distances to the mean, so the
        // first pass stops here before anything is swapped.
        if (std::isnan(*farthest)) return KIV_REPORT(" FAILED ReOrder", kiv::kSolverFailure);
        // The distances are kept by position, so the one at last has to move along with its centre
        // into the vacated place.
        std::swap(_order[farthest - squareDistances.begin()], _order[last]);
        *farthest = squareDistances[last];
        for (int position = 0; position < last; ++position) {
            const double toChosen = CentreAt(position).SquareDistanceTo(CentreAt(last));
            squareDistances[position] = last == n - 1 ? toChosen : std::min(squareDistances[position], toChosen);
        }
    }
    return 0;
}

/// Fills the subset for a position, into which the subset's acceptance test may first bring another centre.
void KIVFMMFindClosestPoints::FindClosest(int position, KIVFMMSubSet& subset) {
    // The loop ends when CheckCondition leaves preferred at position. Otherwise the preferred
    // centre is swapped in and the search starts afresh, as the subset was built around another
    // centre.
    while (true) {
        subset.RAZ();
        subset.InsertElement(position, 0.0);
        ++_findCount;
        // With the default subset size of 50, a window of 401 uses the search box and one of 400
        // is scanned.
        if (_window > kMinWindowPerSubset * _subsetSize) {
            _searchBox->CompleteSubSet(CentreAt(position), subset);
        } else {
            for (int other = Count() - _window; other < Count(); ++other)
                subset.InsertElement(other, CentreAt(position).SquareDistanceTo(CentreAt(other)));
        }
        int preferred = position;
        subset.CheckCondition(preferred);
        if (preferred == position) return;
        // Both arrays change together, so that _inverse[_order[p]] == p still holds.
        std::swap(_inverse[_order[position]], _inverse[_order[preferred]]);
        std::swap(_order[position], _order[preferred]);
        ++_swapCount;
    }
}

int KIVFMMFindClosestPoints::FindAllClosest() {
    KIVFMMSubSet subset(_subsetSize, _centres, _order, _inverse);
    KIVRawCollint members;
    _findCount = _swapCount = 0;
    for (int position = Count() - _window; position < Count(); ++position) {
        FindClosest(position, subset);
        subset.GetListOfIndexes(members);
        // The owner has to be read before the sort, which orders by index and loses its place.
        const int own = members[1];
        std::sort(members.begin(), members.end());
        _subsets[own] = members;

        // The window and the search box must drop the centre together, because FindClosest uses
        // one or the other and later subsets may not contain it.
        --_window;
        _searchBox->RemoveIndex(_order[position]);
        if (position % kPollPeriod == 0 && _progress && _progress->SetProgressValue(0.0))
            return KIV_REPORT("Interrupt", kiv::kInterrupted);
    }
    if (_findCount > 0) TraceStatistics();
    return 0;
}

void KIVFMMFindClosestPoints::TraceStatistics() const {
    // A find ends in a swap or completes a position, so 100 centres with 5 swaps take 105 finds
    // and print about 4.76 %. The caller makes sure that the divisor is not 0.
    KIVZMDOutput::GetOut() << "-----  STATS FindClosestPoints -----" << '\n'
                           << "Number Of find : " << _findCount << '\n'
                           << "Number of Swap = " << _swapCount * 100.0 / _findCount << " % " << '\n';
}

int KIVFMMFindClosestPoints::GetSubSet(int centre, KIVRawCollint& subset) const {
    if (centre < 0 || centre >= Count()) return KIV_REPORT_NULL(kiv::kFailure);
    for (const int member : _subsets[centre]) subset.Append(member);
    return 0;
}
