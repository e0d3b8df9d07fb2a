#pragma once

#include "KIVExport.h"

// The two symbols by which a host that loads the library at run time recognises it.
extern "C" {

/// Returns 1.
KIV_EXPORT int VORANTEK_QUINTARE_QOB2_INTERNAL_KIVLaminicMathematics();

/// Holds 1.
KIV_EXPORT extern const int KIVZMDLibrary;
}
