#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Storage for matrices and factors. Touching a large one for the first time, in ordinary pages, can cost half as much
// as factorising it, so these ask the system for huge pages.
namespace kiv {

std::unique_ptr<double[]> UninitialisedArray(std::size_t count);

std::vector<double> FilledArray(std::size_t count, double value);

} // namespace kiv
