#pragma once

#include "KIVIMathPlateCurvLSCArray.h"

/// G1 conditions on a curve of the given tangent, as constraints on the derivative of its displacement.
///
/// The displaced tangent must be parallel to the direction, or else orthogonal to it. Both functions set one element
/// and return 0, or return 1 with nothing set.
class KIVMathPlateGtoCUtilities {
public:
    /// Leaves the tangent otherwise free. Dimension 3 only.
    static int G1ToC1CurveConstraint(KIVIMathPlateCurvLSCArray* array, int index, double parameter,
                                     const double* tangent, const double* direction, unsigned char parallel,
                                     double angleTolerance);

    /// Fixes the whole derivative.
    static int G1ToC1CurveConstraint(KIVIMathPlateCurvPPCArray* array, int index, double parameter,
                                     const double* tangent, const double* direction, unsigned char parallel,
                                     double angleTolerance);
};
