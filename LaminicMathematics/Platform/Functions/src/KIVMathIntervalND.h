#pragma once

#include "KIVMathInterval.h"

#include <vector>

/// A box of n variables: one closed interval for each.
using KIVMathIntervalND = std::vector<KIVMathInterval>;
