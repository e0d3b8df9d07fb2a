#pragma once

#include "KIVZMDVirtual.h"

#include <cstdint>
#include <memory>
#include <string_view>

/// A real function of n variables, with its gradient and Hessian.
///
/// Override the value, and either the two partial derivatives or the Eval that gives everything at once. Minimisers
/// call the latter, which by default gathers the former.
class KIVMathFunctionRN : public KIVZMDVirtual {
public:
    enum Option { kValue = 1, kGradient = 2, kHessian = 4 };

    explicit KIVMathFunctionRN(int nbVariables) : _nbVariables(nbVariables) {}

    int GetNbVariables() const { return _nbVariables; }

    virtual std::string_view IsA() const { return "KIVMathFunctionRN"; }
    virtual bool IsAKindOf(std::string_view name) const { return name == "KIVMathFunctionRN"; }
    virtual std::unique_ptr<KIVMathFunctionRN> Duplicate() const = 0;

    virtual double Eval(const double* x) const = 0;

    /// Variables count from 0. Both throw KIVMathInternalError unless overridden.
    virtual double EvalFirstDeriv(const int& i, const double* x) const;
    virtual double EvalSecondDeriv(const int& i, const int& j, const double* x) const;

    /// Writes what the option bits ask for; the other outputs may be null. The Hessian is full, row by row.
    virtual void Eval(const double* x, int options, double* value, double* gradient, double* hessian) const;

private:
    int _nbVariables;
};
