#pragma once

#include <cstdint>
#include <random>

/// Random integers from 0 to RandMax, with a state of its own: a seed gives the same sequence everywhere.
class KIVMathRandomTool {
public:
    explicit KIVMathRandomTool(std::uint32_t seed) : _engine(seed) {}

    void SRand(std::uint32_t seed) { _engine.seed(seed); }
    int Rand() { return static_cast<int>(_engine() >> 1); }
    static constexpr int RandMax() { return static_cast<int>(std::mt19937::max() >> 1); }

private:
    std::mt19937 _engine;
};
