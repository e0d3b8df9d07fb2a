/*
 * Sums a kernel over many source runs at many points by gathering the sources into fixed stack
 * buffers and adding each full batch to every point's sum.
 */
#include "MarshSourceRuns.h"

#include <algorithm>

// Short runs are joined and long ones cut, into batches that fill the vector loop and stay in the nearest cache.
void kiv::AddFirstSums(const KIVMathMarshExternFunction& kernel, std::span<const KIVMarshSourceRun> runs,
                       std::span<const KIVMathPoint> points, double* sums) {
    constexpr int kBatchSize = 768;
    alignas(64) double x[kBatchSize], y[kBatchSize], z[kBatchSize], weights[kBatchSize];
    // Only the first weights are gathered, so the batch suits SumFirst and not Sum.
    KIVMarshSourceRun batch{x, y, z, weights};
    const auto flush = [&] {
        for (std::size_t i = 0; i < points.size(); ++i) sums[i] += kernel.SumFirst(points[i], batch);
        batch.count = 0;
    };
    for (const KIVMarshSourceRun& run : runs)
        for (int done = 0; done < run.count;) {
            // A run of 1000 fills an empty batch with 768, and its other 232 wait to be joined by
            // the next run.
            const int count = std::min(run.count - done, kBatchSize - batch.count);
            std::copy_n(run.x + done, count, x + batch.count);
            std::copy_n(run.y + done, count, y + batch.count);
            std::copy_n(run.z + done, count, z + batch.count);
            std::copy_n(run.weightX + done, count, weights + batch.count);
            done += count;
            batch.count += count;
            if (batch.count == kBatchSize) flush();
        }
    if (batch.count > 0) flush();
}
