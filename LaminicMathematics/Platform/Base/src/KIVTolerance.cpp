/*
 * Sorts scales into categories and turns an invalid one into an exception.
 */
#include "KIVTolerance.h"

#include "KIVError.h"

#include <cmath>

KIVZMDScaleCategory KIVTolerance::ConvertScaleToScaleCategory(double scale) {
    // NaN needs the isfinite test: it fails every ordered comparison, so without the test it would
    // pass scale <= 0 and end up as Large.
    if (!std::isfinite(scale) || scale <= 0) return KIVZMDScaleCategory::Invalid;
    if (scale == 1) return KIVZMDScaleCategory::Standard;
    return scale < 1 ? KIVZMDScaleCategory::Small : KIVZMDScaleCategory::Large;
}

int IsKIVZMDScaleCategoryAllowed(KIVZMDScaleCategory category) {
    return category != KIVZMDScaleCategory::Invalid;
}

const KIVTolerance& KIVGetDefaultTolerance() {
    static constexpr KIVTolerance kDefault;
    return kDefault;
}

void KIVToleranceError(const KIVTolerance& tolerance) {
    if (tolerance.IsInError()) KIV_THROW(KIVMathInputError(KIVMathInputError::kInvalidInput));
}
