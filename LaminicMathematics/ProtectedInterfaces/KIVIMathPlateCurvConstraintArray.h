#pragma once

#include "KIVIMathPlateConstraintArray.h"

/// Constraints on a function of one parameter, for a solver of the caller's: none in this library reads them.
class KIV_EXPORT KIVIMathPlateCurvConstraintArray : public KIVIMathPlateConstraintArray {};
