#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace support {

/// Reports the largest resident size of the process during its lifetime as the counter "peak_MB".
class PeakMemory {
public:
    explicit PeakMemory(benchmark::State& state) : _state(state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
    }
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    ~PeakMemory() {
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;) {
            double kilobytes = 0;
            if (word == "VmHWM:" && status >> kilobytes) _state.counters["peak_MB"] = kilobytes / 1024;
        }
    }

private:
    benchmark::State& _state;
};

} // namespace support
