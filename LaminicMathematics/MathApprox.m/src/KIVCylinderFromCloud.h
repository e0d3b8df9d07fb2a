#pragma once

#include "KIVMathFunctionRN.h"
#include "KIVMathSetOfPoints.h"
#include "KIVTolerance.h"

/// How far a cloud is from the cylinder x = (f direction, radius, point of the axis), f being the model's scale.
///
/// The data term is the mean of (radius^2 - distance to the axis^2)^(2 p). Two penalties settle what it leaves free:
/// one keeps the direction of unit length, the other keeps the axis point level with a reference point.
class KIVCylinderFromCloud final : public KIVMathFunctionRN {
public:
    /// Where each unknown starts in x.
    enum Variable { kDirection = 0, kRadius = 3, kPoint = 4, kNbVariables = 7 };

    /// The points stay the caller's; without them evaluations warn and give 0. Without a tolerance the scale is 1.
    KIVCylinderFromCloud(const KIVMathSetOfPoints* points, const KIVTolerance* tolerance);

    /// Uses the first `count` points only.
    void SetNbPoints(int count);
    /// Above 1 it also clears the weight of the penalties, until the next SetReference.
    void SetExponent(int exponent);
    /// Weighs the penalties by a typical value of the cost.
    void SetReference(double value, const KIVMathPoint& point);

    std::string_view IsA() const override { return "KIVCylinderFromCloud"; }
    bool IsAKindOf(std::string_view name) const override { return KIVMathFunctionRN::IsAKindOf(name) || name == IsA(); }
    /// On the same points and tolerance, with the initial settings.
    std::unique_ptr<KIVMathFunctionRN> Duplicate() const override;

    double Eval(const double* x) const override;
    void Eval(const double* x, int options, double* value, double* gradient, double* hessian) const override;
    void EvalGradient(const double* x, double* gradient) const;
    void EvalHessian(const double* x, double* hessian) const;

private:
    template <class Visit>
    void ForEachTerm(const double* x, Visit visit) const;
    std::int64_t Degree() const { return _exponent > 1 ? 2 * std::int64_t{_exponent} : 2; }
    /// The derivative of an unknown, in which the terms are written, by its entry of x.
    double ChainFactor(int variable) const { return variable < kRadius ? 1 / _scale : 1; }

    const KIVMathSetOfPoints* _points;
    const KIVTolerance* _tolerance;
    double _scale;
    double _weight = 0;
    KIVMathPoint _reference;
    double _normalisation = 1;
    int _nbPoints;
    int _exponent = 1;
};
