#pragma once

#include "KIVMathPoint.h"

#include <vector>

/// Marks a given share of a point cloud, evenly spread. The same cloud always gives the same sample.
///
/// The constructor does the work, on up to 8 threads that it starts itself; then call GetSampledFlags. Different
/// samplers may be built on different threads.
class KIV_EXPORT KIVPointSampler {
public:
    /// Aims at ceil(ratio n) of the n points, which stay the caller's and are read only here.
    ///
    /// With `farthest` and without `grid`, each point in turn is the farthest from those before it, and the count is
    /// exact. Otherwise about a thousand buckets cover the cloud's oriented box and each gives an equal quota, by the
    /// same rule with `farthest`, else at random. The count is then at least 1, but may stay well below the aim.
    KIVPointSampler(std::vector<KIVMathPoint>* points, double ratio, bool farthest, bool grid);
    KIVPointSampler(const KIVPointSampler&) = default;
    KIVPointSampler& operator=(const KIVPointSampler&) = default;
    virtual ~KIVPointSampler() = default;

    /// One flag per point, true when it is sampled. Returns 0; or 1, with no flag set, when the cloud is null, empty or
    /// not finite, the ratio is not strictly between 0 and 1, or memory ran out.
    int GetSampledFlags(std::vector<bool>& flags) const;

private:
    int RunSampling(const std::vector<KIVMathPoint>& points, double ratio, bool farthest, bool grid);

    int _status = 1;
    std::vector<bool> _sampledFlags;
};
