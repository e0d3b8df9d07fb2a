/*
 * Sums a kernel, or one of its partial derivatives, times the weights of a group of centres. The
 * constructor copies centres and weights into columns, sorted by box when the kernel is compact,
 * so that a box is a contiguous run. Sum visits the runs near one point; AddFirstSums does so once
 * for a whole batch of points and shares the batches among threads. The boxes are sized from the
 * constructor's kernel, so the kernel passed to later calls must not reach farther.
 */
#include "KIVMarshSourceGroup.h"

#include "KIVWorkers.h"
#include "MarshSourceRuns.h"

#include <numeric>

namespace {

KIVMathVector SumRun(const KIVMathMarshExternFunction& kernel, const KIVMathPoint& point, const KIVMarshOrders& orders,
                     const KIVMarshSourceRun& run) {
    if (orders.Total() == 0) return kernel.Sum(point, run);
    // The square of the support, since it is compared with a squared distance. Without a support
    // the limit is the largest double, which lets finite terms through.
    const double reach = kernel.IsCompact() ? kernel.GetSupport() * kernel.GetSupport() : KIVdoubleMax;
    KIVMathVector sum;
    for (int i = 0; i < run.count; ++i) {
        const KIVMathVector d = point - KIVMathPoint(run.x[i], run.y[i], run.z[i]);
        if (d.SquareNorm() >= reach) continue;
        sum += kernel.Derivative(d, orders) * KIVMathVector(run.weightX[i], run.weightY[i], run.weightZ[i]);
    }
    return sum;
}

/// Points in small batches that meet the same centres: for a compact kernel, each lies within one box.
class TargetBatches {
public:
    // Also the capacity of the arrays on the stack in AddFirstSums, so no batch may exceed it.
    static constexpr int kMaxSize = 64;

    TargetBatches(std::span<const KIVMathPoint> points, const KIVMathMarshExternFunction& kernel)
        : _indexes(points.size()) {
        std::iota(_indexes.begin(), _indexes.end(), 0);
        std::optional<KIVMarshBoxList> boxes;
        if (kernel.IsCompact()) {
            boxes.emplace(points, kernel.GetSupport());
            // The box list's order puts points of one box next to each other, which lets the loop
            // below cut batches by comparing neighbours.
            _indexes.assign(boxes->GetCentres().begin(), boxes->GetCentres().end());
        }
        const auto boxAt = [&](int place) {
            // Without boxes the ids are all equal and only the size cuts: 150 points give starts
            // 0, 64, 128 and 150, hence batches of 64, 64 and 22.
            return boxes ? boxes->GetId(points[_indexes[place]]) : KIVMarsh3DBox::Id();
        };
        const int count = static_cast<int>(points.size());
        for (int place = 0; place < count; ++place)
            if (place == 0 || place - _starts.back() == kMaxSize || boxAt(place) != boxAt(place - 1))
                _starts.push_back(place);
        // The closing entry gives the last batch its end. With no points it is the only one, and
        // GetCount is 0.
        _starts.push_back(count);
    }

    int GetCount() const { return static_cast<int>(_starts.size()) - 1; }
    std::span<const int> GetIndexes(int batch) const {
        return std::span(_indexes).subspan(_starts[batch], _starts[batch + 1] - _starts[batch]);
    }

private:
    std::vector<int> _indexes;
    std::vector<int> _starts;
};

} // namespace

KIVMarshSourceGroup::KIVMarshSourceGroup(const KIVMarshOrders& orders, std::span<const KIVMathPoint> centres,
                                         std::span<const KIVMathVector> weights,
                                         const KIVMathMarshExternFunction& kernel)
    : _orders(orders), _count(static_cast<int>(centres.size())), _columns(6 * centres.size()) {
    if (kernel.IsCompact()) _boxes.emplace(centres, kernel.GetSupport());
    const std::size_t count = centres.size();
    for (std::size_t place = 0; place < count; ++place) {
        const std::size_t source = _boxes ? _boxes->GetCentres()[place] : place;
        for (int axis = 0; axis < 3; ++axis) {
            // One column follows another: with 10 centres, the y of place 3 is at 13 and its z
            // weight at 53.
            _columns[axis * count + place] = centres[source][axis];
            _columns[(3 + axis) * count + place] = weights[source][axis];
        }
    }
}

// The run holds pointers into _columns, so it must not outlive them.
KIVMarshSourceRun KIVMarshSourceGroup::Run(const KIVMarsh3DBox& stretch) const {
    const auto column = [&](std::ptrdiff_t index) { return _columns.data() + index * _count + stretch.first; };
    return {column(0), column(1), column(2), column(3), column(4), column(5), stretch.count};
}

template <class Visit>
void KIVMarshSourceGroup::ForEachRunNear(const KIVMathPoint& point, Visit visit) const {
    // Without boxes, all centres form a single run.
    if (!_boxes) return visit(Run({0, _count}));
    const KIVMarsh3DBox::Id id = _boxes->GetId(point);
    for (int neighbour = 0; neighbour < KIVMarsh3DBox::kAdjacentCount; ++neighbour)
        if (const KIVMarsh3DBox* box = _boxes->Find(KIVMarsh3DBox::GetAdjacentId(id, neighbour))) visit(Run(*box));
}

KIVMathVector KIVMarshSourceGroup::Sum(const KIVMathMarshExternFunction& kernel, const KIVMathPoint& point,
                                       const KIVMarshOrders& derivative) const {
    // Orders add up: a group of x derivatives asked for its y derivative sums the mixed one.
    const KIVMarshOrders orders = _orders + derivative;
    KIVMathVector sum;
    ForEachRunNear(point, [&](const KIVMarshSourceRun& run) { sum += SumRun(kernel, point, orders, run); });
    return sum;
}

void KIVMarshSourceGroup::AddFirstSums(const KIVMathMarshExternFunction& kernel, std::span<const KIVMathPoint> points,
                                       double* sums, int threadCount) const {
    const TargetBatches batches(points, kernel);
    // An index belongs to exactly one batch, so threads write to different elements of sums and
    // need no lock.
    kiv::ShareTasks(threadCount, batches.GetCount(), [&](int batch) {
        const std::span<const int> indexes = batches.GetIndexes(batch);
        if (_orders.Total() > 0) {
            for (const int index : indexes) sums[index] += Sum(kernel, points[index], {}).x;
            return;
        }
        std::array<KIVMathPoint, TargetBatches::kMaxSize> targets;
        std::array<double, TargetBatches::kMaxSize> targetSums{};
        for (std::size_t i = 0; i < indexes.size(); ++i) targets[i] = points[indexes[i]];
        std::array<KIVMarshSourceRun, KIVMarsh3DBox::kAdjacentCount> runs;
        std::size_t runCount = 0;
        // The runs found for the first target serve the whole batch. This relies on the batches'
        // boxes dividing space as the group's own do, hence on the same support. The array
        // suffices, as there is at most one run per adjacent id.
        ForEachRunNear(targets[0], [&](const KIVMarshSourceRun& run) { runs[runCount++] = run; });
        kiv::AddFirstSums(kernel, {runs.data(), runCount}, {targets.data(), indexes.size()}, targetSums.data());
        for (std::size_t i = 0; i < indexes.size(); ++i) sums[indexes[i]] += targetSums[i];
    });
}
