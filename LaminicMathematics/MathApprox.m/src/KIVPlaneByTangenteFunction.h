#pragma once

#include "KIVMathFunctionRN.h"
#include "KIVMathSetOfPoints.h"

/// Small when x is orthogonal to a set of unit tangents and not short: the sum of (1.22 t.x)^(2 p), plus w / |x|^2.
///
/// The tangents stay the caller's. Without them, or where x vanishes, evaluations trace and give 0.
class KIVPlaneByTangenteFunction final : public KIVMathFunctionRN {
public:
    KIVPlaneByTangenteFunction(const KIVMathSetOfVectors* tangents, int exponent, double weight)
        : KIVMathFunctionRN(3), _tangents(tangents), _exponent(exponent), _weight(weight) {}

    std::string_view IsA() const override { return "KIVPlaneByTangenteFunction"; }
    bool IsAKindOf(std::string_view name) const override {
        return KIVMathFunctionRN::IsAKindOf(name) || name == "KIVKIVPlaneByTangenteFunction";
    }
    std::unique_ptr<KIVMathFunctionRN> Duplicate() const override {
        return std::make_unique<KIVPlaneByTangenteFunction>(*this);
    }

    using KIVMathFunctionRN::Eval;
    double Eval(const double* x) const override;
    double EvalFirstDeriv(const int& i, const double* x) const override;
    double EvalSecondDeriv(const int& i, const int& j, const double* x) const override;

    /// The term of the tangents alone.
    double EvalSum(const double* x) const;

private:
    bool HasInput(const double* x) const;
    bool CanDivide(const double* x, std::string_view complaint) const;

    const KIVMathSetOfVectors* _tangents;
    int _exponent;
    double _weight;
};
