#pragma once

#include <limits>
#include <numbers>

constexpr double KIVPI = std::numbers::pi;
constexpr double KIVRadianToDegree = 180 / KIVPI;
constexpr double KIVDegreeToRadian = KIVPI / 180;
constexpr double KIVdoubleMax = std::numeric_limits<double>::max();
/// Larger than any length of a model, yet small enough to be squared.
constexpr double KIVMathInfinite = 1e30;
