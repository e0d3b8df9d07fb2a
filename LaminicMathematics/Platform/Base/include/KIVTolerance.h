#pragma once

#include "KIVExport.h"

enum class KIVZMDScaleCategory { Invalid, Small, Standard, Large };

/// The tolerances of a model of a given scale. Immutable, so threads may share one.
class KIV_EXPORT KIVTolerance {
public:
    /// A scale that is not finite and positive leaves the record in its error state, which operators refuse.
    constexpr explicit KIVTolerance(double scale = 1.0) : _scale(scale) {}

    bool IsInError() const { return ConvertScaleToScaleCategory(_scale) == KIVZMDScaleCategory::Invalid; }

    /// The reference length.
    double GetScale() const { return _scale; }
    /// The smallest distance that the model tells apart. Far too coarse to guard a division.
    double GetResolution() const { return 1e-3 * _scale; }
    /// Below this a length, a determinant or a parameter width is no safe divisor.
    double GetEpsilon() const { return 1e-12 * _scale; }
    double GetSquareEpsilon() const { return GetEpsilon() * GetEpsilon(); }
    /// The rounding level of a computation on numbers near 1.
    static constexpr double GetMachineEpsilon() { return 1e-15; }

    /// Small below 1, standard at 1, large above; invalid unless finite and positive.
    static KIVZMDScaleCategory ConvertScaleToScaleCategory(double scale);

private:
    double _scale;
};

/// 1 for every category but the invalid one, else 0.
KIV_EXPORT int IsKIVZMDScaleCategoryAllowed(KIVZMDScaleCategory category);

/// The tolerances of scale 1.
KIV_EXPORT const KIVTolerance& KIVGetDefaultTolerance();

/// Throws KIVMathInputError when the record is in its error state.
KIV_EXPORT void KIVToleranceError(const KIVTolerance& tolerance);
