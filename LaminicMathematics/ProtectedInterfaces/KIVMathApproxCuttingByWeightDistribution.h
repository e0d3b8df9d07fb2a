#pragma once

#include "KIVMathApproxCutting.h"

/// A cutting, implemented by the caller, that KIVMathApproxCritDiscretise tells where the errors are.
///
/// Each test of a patch calls ResetWeights, AddWeight for each of its points, then SetWeightThreshold.
class KIV_EXPORT KIVMathApproxCuttingByWeightDistribution : public KIVMathApproxCutting {
public:
    virtual void ResetWeights() = 0;
    /// A tenth of the U cutting's largest weight, or ten times the model's resolution if that is more.
    virtual void SetWeightThreshold(double threshold) = 0;
    /// The weight is the square of a point's error over its tolerance.
    virtual void AddWeight(double parameter, double weight) = 0;
    virtual double GetMaxWeight() = 0;
};
