/*
 * Answers radius queries over points hashed into cells, and thins a cloud of points by means of
 * them. Each occupied cell heads a list threaded through _entries: _lastInCell holds the newest
 * index, and previousInCell leads back to -1. Insertion must keep _cells, _lastInCell and _entries
 * in step, since AnyWithin follows indexes from one to the next. The queries differ in the visitor
 * they hand to AnyWithin, which stops at the first hit, keeps the best or collects them all.
 */
#include "KIVMarshPixellisation.h"

#include "KIVMathReport.h"
#include "KIVShuffle.h"

#include <numeric>
#include <random>

namespace {

constexpr std::uint64_t kShuffleSeed = 20011;

std::vector<int> ShuffledIndexes(int count) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937_64 generator(kShuffleSeed);
    kiv::Shuffle(order, [&](std::size_t size) { return generator() % size; });
    return order;
}

} // namespace

template <class Visit>
bool KIVMarshPixellisation::AnyWithin(const KIVMathPoint& point, double radius, Visit visit) const {
    // Written as a negation so that a NaN radius finds nothing, like a negative one; a radius of 0
    // still finds exact duplicates.
    if (!(radius >= 0) || _entries.empty()) return false;
    const auto test = [&, limit = radius * radius](int index) {
        const double squared = point.SquareDistanceTo(_entries[index].point);
        return squared <= limit && visit(index, squared);
    };

    const KIVMathVector reach = KIVMathVector(1, 1, 1) * (radius * (1 + 1e-14)); // covers the rounding of the test
    const kiv::HashedCells::Cell low = _cells.CellOf(point - reach), high = _cells.CellOf(point + reach);
    double cellCount = 1;
    for (int axis = 0; axis < 3; ++axis) cellCount *= static_cast<double>(high[axis] - low[axis] + 1);

    // The cells are walked only when they are fewer than the points. A radius of 2.5 edges can
    // span 6 cells per axis, 216 in all, so with 216 points or fewer each point is tested instead.
    if (!(cellCount >= 1 && cellCount < std::min<double>(GetNbPoints(), kiv::HashedCells::kPeriod))) {
        for (int index = 0; index < GetNbPoints(); ++index)
            if (test(index)) return true;
        return false;
    }
    for (std::int64_t i = low[0]; i <= high[0]; ++i)
        for (std::int64_t j = low[1]; j <= high[1]; ++j)
            for (std::int64_t k = low[2]; k <= high[2]; ++k) {
                const int cell = _cells.Find({i, j, k});
                if (cell == kiv::HashedCells::kNone) continue;
                for (int index = _lastInCell[cell]; index >= 0; index = _entries[index].previousInCell)
                    if (test(index)) return true;
            }
    return false;
}

int KIVMarshPixellisation::AddPointInPartition(const KIVMathPoint& point) {
    if (!IsValid()) return kiv::kFailure;
    const int cell = _cells.Insert(_cells.CellOf(point));
    // A new cell starts at -1, the end of its list; the heads of existing cells are kept.
    _lastInCell.resize(_cells.Size(), -1);
    _entries.push_back({point, _lastInCell[cell]});
    _lastInCell[cell] = GetNbPoints() - 1;
    _box.AddInside(point);
    return 0;
}

int KIVMarshPixellisation::AddTableOfPointsInPartition(int count, const KIVMathPoint* points, int& firstIndex) {
    firstIndex = GetNbPoints();
    if (!IsValid() || (count > 0 && !points)) return kiv::kFailure;
    for (int i = 0; i < count; ++i) AddPointInPartition(points[i]);
    return 0;
}

bool KIVMarshPixellisation::ExistePointInPartition(const KIVMathPoint& point, double radius) const {
    return AnyWithin(point, radius, [](int, double) { return true; });
}

int KIVMarshPixellisation::FindNearest(const KIVMathPoint& point, double radius) const {
    int nearest = -1;
    double best = 0;
    AnyWithin(point, radius, [&](int index, double squared) {
        // Lists run from newest to oldest, so equal distances need the index test to yield the
        // first point.
        if (nearest < 0 || squared < best || (squared == best && index < nearest)) {
            nearest = index;
            best = squared;
        }
        return false;
    });
    return nearest;
}

int KIVMarshPixellisation::GetIterator(const KIVMathPoint& point, double radius, Iterator& iterator) const {
    // Cleared before the check, so that a failed query leaves no earlier results behind.
    iterator._found.clear();
    iterator._position = 0;
    if (!IsValid()) return kiv::kFailure;
    AnyWithin(point, radius, [&](int index, double) {
        iterator._found.push_back(index);
        return false;
    });
    return 0;
}

// A kept point is stored at once and so rejects those visited later, as do points stored before
// the call. For points at 0, 1 and 2 on a line and radius 1, visiting 1 first keeps it alone,
// while visiting 0 first keeps 0 and 2.
int KIVMarshPixellisation::FiltrageAlea(int count, const KIVMathPoint* points, double radius,
                                        std::vector<unsigned char>& flags) {
    flags.clear();
    if (!IsValid() || count < 0 || (count > 0 && !points)) return kiv::kFailure;
    flags.resize(count, 0);
    UpdateBoundingBox({points, flags.size()});
    for (const int i : ShuffledIndexes(count)) {
        if (ExistePointInPartition(points[i], radius)) continue;
        AddPointInPartition(points[i]);
        flags[i] = 1;
    }
    return 0;
}

void KIVMarshPixellisation::UpdateBoundingBox(std::span<const KIVMathPoint> points) {
    for (const KIVMathPoint& point : points) _box.AddInside(point);
}
