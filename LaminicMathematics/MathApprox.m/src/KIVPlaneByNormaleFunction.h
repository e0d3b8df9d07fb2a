#pragma once

#include "KIVMathFunctionRN.h"
#include "KIVMathSetOfPoints.h"

/// Small when x agrees with a set of normals and has unit length:
/// the sum of (1 - n.x)^(2 p), plus w (|x|^2 - 1)^2 / |x|^2.
///
/// The normals stay the caller's. Without them, or where x vanishes, evaluations trace and give -1e25.
class KIVPlaneByNormaleFunction final : public KIVMathFunctionRN {
public:
    KIVPlaneByNormaleFunction(const KIVMathSetOfVectors* normals, int exponent, double weight)
        : KIVMathFunctionRN(3), _normals(normals), _exponent(exponent), _weight(weight) {}

    void SetWeight(double weight) { _weight = weight; }
    void SetExponent(int exponent) { _exponent = exponent; }

    std::string_view IsA() const override { return "KIVPlaneByNormaleFunction"; }
    bool IsAKindOf(std::string_view name) const override {
        return KIVMathFunctionRN::IsAKindOf(name) || name == "KIVKIVPlaneByNormaleFunction";
    }
    std::unique_ptr<KIVMathFunctionRN> Duplicate() const override {
        return std::make_unique<KIVPlaneByNormaleFunction>(*this);
    }

    using KIVMathFunctionRN::Eval;
    double Eval(const double* x) const override;
    double EvalFirstDeriv(const int& i, const double* x) const override;
    double EvalSecondDeriv(const int& i, const int& j, const double* x) const override;

    /// The term of the normals alone.
    double EvalSum(const double* x) const;
    /// Whether the gradient is shorter than 1e-7; traces it when not.
    bool IsStationary(const double* x) const;

private:
    bool HasInput(const double* x) const;
    bool CanDivide(const double* x, int power) const;

    const KIVMathSetOfVectors* _normals;
    int _exponent;
    double _weight;
};
