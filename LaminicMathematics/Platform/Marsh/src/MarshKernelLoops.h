/*
 * Evaluates a kernel in bulk, either in place over an array of squared radii or summed over the
 * sources of a run, each weighted by the kernel of its squared distance to one point. The kernel
 * is a template argument, so its body can be inlined into the loop.
 */
#pragma once

#include "KIVMathMarshExternFunction.h"

// The inner loops of every kernel; `phi` takes a squared radius. They vectorise when phi does.
namespace kiv {

template <class Phi>
void ApplyKernel(Phi phi, double* values, int count) {
#pragma omp simd
    for (int i = 0; i < count; ++i) values[i] = phi(values[i]);
}

template <class Phi>
KIVMathVector SumKernel(Phi phi, const KIVMathPoint point, const KIVMarshSourceRun run) {
    // The reduction adds up partial sums per vector lane, so the last bits of a result may vary
    // with the vector width.
    double x = 0, y = 0, z = 0;
#pragma omp simd reduction(+ : x, y, z)
    for (int i = 0; i < run.count; ++i) {
        const double dx = point.x - run.x[i], dy = point.y - run.y[i], dz = point.z - run.z[i];
        const double value = phi(dx * dx + dy * dy + dz * dz);
        x += value * run.weightX[i];
        y += value * run.weightY[i];
        z += value * run.weightZ[i];
    }
    return {x, y, z};
}

template <class Phi>
double SumKernelFirst(Phi phi, const KIVMathPoint point, const KIVMarshSourceRun run) {
    double sum = 0;
#pragma omp simd reduction(+ : sum)
    for (int i = 0; i < run.count; ++i) {
        const double dx = point.x - run.x[i], dy = point.y - run.y[i], dz = point.z - run.z[i];
        sum += phi(dx * dx + dy * dy + dz * dz) * run.weightX[i];
    }
    return sum;
}

} // namespace kiv
