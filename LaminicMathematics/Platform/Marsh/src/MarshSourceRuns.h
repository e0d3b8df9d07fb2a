#pragma once

#include "KIVMathMarshExternFunction.h"

#include <span>

namespace kiv {

/// A stretch of a run.
inline KIVMarshSourceRun Stretch(const KIVMarshSourceRun& run, int first, int count) {
    return {run.x + first,       run.y + first,       run.z + first, run.weightX + first,
            run.weightY + first, run.weightZ + first, count};
}

/// Adds to each point's sum the first component of the kernel sum over all the runs.
void AddFirstSums(const KIVMathMarshExternFunction& kernel, std::span<const KIVMarshSourceRun> runs,
                  std::span<const KIVMathPoint> points, double* sums);

} // namespace kiv
