/*
 * Runs the registered benchmarks, with the output destination set to null before anything else.
 */
#include "KIVZMDOutput.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    KIVZMDOutput::SetDestination(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
