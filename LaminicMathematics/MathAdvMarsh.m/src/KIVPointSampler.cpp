/*
 * Picks a subset of a point cloud and records it as one flag per point. The constructor does the
 * whole job: it checks the input, turns the ratio into a target count, and runs farthest-point
 * sampling over the whole set or a grid path. The grid path sorts the points into cubic buckets,
 * samples each one up to a common quota and joins the shares while they are short of the target.
 * Fixed seeds make the draws repeatable. The flags and the status are read afterwards.
 */
#include "KIVPointSampler.h"

#include "FarthestPtsSampling.h"
#include "KIVMathOBB.h"
#include "KIVMathReport.h"
#include "KIVShuffle.h"
#include "KIVZMDOutput.h"
#include "KIVechTimer.h"

#include <array>
#include <new>
#include <numeric>
#include <random>
#include <unordered_map>

namespace {

constexpr int kNbThreads = 8;
constexpr std::size_t kMinThreadedSize = 10'000; // a smaller cloud is done before the threads have started
constexpr unsigned kSeed = 1992;
constexpr double kBucketsPerEdge = 10;
constexpr double kMinVolume = 1e-6;
// An extent is rounding noise below these shares of the largest extent and of the distance to the origin.
constexpr double kAxisNoise = 1e-10;
constexpr double kCoordinateNoise = 1e-14;

using Points = std::span<const KIVMathPoint>;
using Indexes = std::vector<int>;

KIVZMDOutput& Trace() {
    return KIVZMDOutput::GetOut() << "KIVPointSampler::RunSampling";
}

/// From 0 to count - 1. Written by hand because the standard distributions differ between libraries.
int Draw(std::mt19937& generator, std::size_t count) {
    // The 32-bit draw is taken as a fraction of 2^32: 2^31 with a count of 10 gives 5. The product
    // needs 64 bits.
    return static_cast<int>(std::uint64_t{generator()} * count >> 32);
}

/// Cubic buckets over the oriented box of a cloud.
class BucketGrid {
public:
    explicit BucketGrid(Points points) : _box(points) {
        KIVMathVector extent = _box.GetBox().GetExtent();
        const double largest = std::max({extent.x, extent.y, extent.z});
        const double noise = kAxisNoise * largest + kCoordinateNoise * points.front().AsVector().Norm();
        // Noise has to go before the volume is taken: extents of 1e4, 1e4 and 1e-7 would give a
        // volume of 10, a size of 0.215 and some 46,000 cells along each long edge instead of 10.
        for (int axis = 0; axis < 3; ++axis)
            if (extent[axis] <= noise) extent[axis] = 0;

        const double volume = extent.x * extent.y * extent.z;
        const double face = std::max({extent.x * extent.y, extent.y * extent.z, extent.z * extent.x});
        // A 20 x 10 x 5 box has volume 1000, so size 1 and 20, 10 and 5 buckets. A flat cloud
        // falls back on its largest face, a straight one on its length, and coincident points get
        // size 0.
        _size = (volume >= kMinVolume ? std::cbrt(volume) : face > 0 ? std::sqrt(face) : largest) / kBucketsPerEdge;
        for (int axis = 0; axis < 3; ++axis) _counts[axis] = CellAt(extent[axis]);
        Trace() << " Nb buckets " << _counts[0] << " " << _counts[1] << " " << _counts[2] << " "
                << _counts[0] * _counts[1] * _counts[2] << " BkSize " << _size << '\n';
    }

    std::int64_t BucketOf(const KIVMathPoint& point) const {
        const KIVMathVector offset = _box.XYZtoUVW(point) - _box.GetBox().GetLowLimit();
        std::int64_t id = 0;
        // Numbers the buckets with x running fastest: counts 20, 10, 5 and cells 3, 2, 1 give (0 *
        // 10 + 1) * 20 + 2 = 22. The minimum keeps a point that rounding puts past the far side
        // from taking another bucket's number.
        for (int axis = 2; axis >= 0; --axis)
            id = id * _counts[axis] + std::min(CellAt(offset[axis]), _counts[axis]) - 1;
        return id;
    }

private:
    /// From 1; always 1 when the buckets have no size.
    std::int64_t CellAt(double offset) const {
        // Offsets below 1.5 sizes fall in cell 1. With size 0 the quotient is NaN or infinite,
        // which must not reach the cast.
        const double cell = offset / _size + 0.5;
        return cell >= 1 && std::isfinite(cell) ? static_cast<std::int64_t>(cell) : 1;
    }

    KIVMathOBB _box;
    double _size;
    std::array<std::int64_t, 3> _counts;
};

/// The points of each bucket that has any, the most crowded first.
std::vector<Indexes> ActiveBuckets(Points points) {
    const BucketGrid grid(points);
    const int n = static_cast<int>(points.size());
    std::vector<std::int64_t> ids(n);
#pragma omp parallel for num_threads(kNbThreads) schedule(static) if (points.size() >= kMinThreadedSize)
    for (int i = 0; i < n; ++i) ids[i] = grid.BucketOf(points[i]);

    std::vector<Indexes> buckets;
    std::unordered_map<std::int64_t, std::size_t> places;
    for (int i = 0; i < n; ++i) {
        const auto [place, isNew] = places.try_emplace(ids[i], buckets.size());
        if (isNew) buckets.emplace_back();
        buckets[place->second].push_back(i);
    }

    // Equal buckets are shuffled: when only the first ones get a turn, those must not all lie at one end of the cloud.
    std::mt19937 generator(kSeed);
    kiv::Shuffle(buckets, [&](std::size_t count) { return Draw(generator, count); });
    // A stable sort keeps the shuffled order among buckets of equal size.
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const Indexes& a, const Indexes& b) { return a.size() > b.size(); });
    return buckets;
}

/// Each bucket has a seed of its own, so that the sample does not depend on which thread comes first.
Indexes SampleBucket(Points points, const Indexes& bucket, int quota, bool farthest, unsigned seed) {
    if (std::ssize(bucket) <= quota) return bucket;
    std::mt19937 generator(seed);
    if (farthest) return FarthestPtsSampling(points, bucket, Draw(generator, bucket.size()), quota);
    Indexes sample;
    // One coin toss per point, in bucket order, until the quota is met. The share can fall short
    // of it and may even be empty.
    for (auto point = bucket.begin(); point != bucket.end() && std::ssize(sample) < quota; ++point)
        if (Draw(generator, 2) == 1) sample.push_back(*point);
    return sample;
}

std::vector<Indexes> SampleBuckets(Points points, const std::vector<Indexes>& buckets, int quota, bool farthest) {
    const int count = static_cast<int>(buckets.size());
    std::vector<Indexes> samples(count);
    const bool threaded = points.size() >= kMinThreadedSize;
    // Each thread has its own copy, joined by || after the loop, so the exception can be raised
    // again on the calling thread.
    bool outOfMemory = false;
#pragma omp parallel for num_threads(kNbThreads) schedule(dynamic, 1) reduction(|| : outOfMemory) if (threaded)
    for (int b = 0; b < count; ++b) {
        try {
            samples[b] = SampleBucket(points, buckets[b], quota, farthest, kSeed + b);
        } catch (const std::bad_alloc&) { // nothing may be thrown out of the loop
            KIVZMDOutput::GetOut() << "KIVPointSampler::FarthestPtsSampling"
                                   << " Alloc error ! " << '\n';
            outOfMemory = true;
        }
    }
    if (outOfMemory) throw std::bad_alloc();
    return samples;
}

Indexes SampleOnGrid(Points points, int target, bool farthest) {
    KIVechTimer timer;
    timer._Start();
    const std::vector<Indexes> buckets = ActiveBuckets(points);
    // For a target of 100, 30 buckets get a quota of 3, at most 90 points in all; 300 buckets get
    // 1, and shares are added, most crowded buckets first, until there are 100. The sample cannot
    // exceed the target if each share keeps to the quota.
    const int quota = std::max(1, target / static_cast<int>(buckets.size()));
    Trace() << " TgtPerBkt " << quota << " Nb Active Bkts " << buckets.size() << '\n';

    Indexes sample;
    for (const Indexes& share : SampleBuckets(points, buckets, quota, farthest))
        if (std::ssize(sample) < target) sample.insert(sample.end(), share.begin(), share.end());
    if (sample.empty()) sample.push_back(buckets.front().front()); // in a tiny cloud every draw may fail

    Trace() << " Grid method - FPS ? " << farthest << " Inp " << points.size() << " Tgt " << target << " Sampled "
            << sample.size() << '\n';
    Trace() << " Grid sampling CPU " << timer._GetElapsed() << '\n';
    return sample;
}

Indexes SampleWholeSet(Points points, int target) {
    KIVechTimer timer;
    timer._Start();
    Indexes all(points.size());
    std::iota(all.begin(), all.end(), 0);
    std::mt19937 generator(kSeed);
    Indexes sample = FarthestPtsSampling(points, all, Draw(generator, all.size()), target);
    Trace() << " FPS - Whole set : Inp " << points.size() << " Tgt " << target << " Sampled " << sample.size() << '\n';
    Trace() << " FPS on whole set CPU " << timer._GetElapsed() << '\n';
    return sample;
}

} // namespace

KIVPointSampler::KIVPointSampler(std::vector<KIVMathPoint>* points, double ratio, bool farthest, bool grid) {
    if (!points) return;
    try {
        // Random sampling exists on the grid only, so it forces that path. When memory runs out,
        // this assignment is skipped and the status keeps its earlier value.
        _status = RunSampling(*points, ratio, farthest, grid || !farthest);
    } catch (const std::bad_alloc&) {
        Trace() << " Alloc failed ! " << '\n';
    }
}

int KIVPointSampler::GetSampledFlags(std::vector<bool>& flags) const {
    flags = _sampledFlags;
    return _status;
}

int KIVPointSampler::RunSampling(const std::vector<KIVMathPoint>& points, double ratio, bool farthest, bool grid) {
    // Done before the checks, so a rejected cloud still gets one false flag per point.
    _sampledFlags.assign(points.size(), false);
    const bool finite = std::all_of(points.begin(), points.end(), [](const KIVMathPoint& p) { return p.IsFinite(); });
    if (points.empty() || !finite || !(ratio > 0 && ratio < 1)) {
        Trace() << " Bad input ! " << '\n';
        return kiv::kFailure;
    }

    KIVechTimer timer;
    timer._Start();
    // Rounding up gives at least 1: 25 points at 0.1 make 2.5, so 3.
    const int target = static_cast<int>(std::ceil(static_cast<double>(points.size()) * ratio));
    for (const int point : grid ? SampleOnGrid(points, target, farthest) : SampleWholeSet(points, target))
        _sampledFlags[point] = true;
    Trace() << " total CPU " << timer._GetElapsed() << '\n';
    return 0;
}
