#pragma once

#include "KIVMathPoint.h"

#include <span>
#include <vector>

/// Chooses `target` of the candidates, which are increasing indexes of finite points: first candidates[start], then
/// always the one that is farthest from those chosen, the first of equals. None is chosen twice.
///
/// Takes memory in proportion to the candidates, and about n log n time for any target.
std::vector<int> FarthestPtsSampling(std::span<const KIVMathPoint> points, std::span<const int> candidates, int start,
                                     int target);
