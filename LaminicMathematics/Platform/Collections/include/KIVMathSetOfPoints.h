#pragma once

#include "KIVMathPoint.h"

#include <vector>

/// Ordered sets of points and of vectors, indexed from 0.
using KIVMathSetOfPoints = std::vector<KIVMathPoint>;
using KIVMathSetOfVectors = std::vector<KIVMathVector>;
