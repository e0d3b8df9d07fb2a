#pragma once

#include "KIVMathMarshFunction.h"
#include "KIVRef.h"

#include <span>
#include <vector>

/// The sum of several functions, each held by a reference. A failing term gives its code to the sum.
class KIVMathMarshFunctionMultiResImp final : public KIVMathMarshFunction {
public:
    /// No term may be null.
    explicit KIVMathMarshFunctionMultiResImp(std::vector<KIVRef<KIVMathMarshFunction>> terms)
        : _terms(std::move(terms)) {}
    KIVMathMarshFunctionMultiResImp(KIVMathMarshFunction* const* terms, int count) : _terms(terms, terms + count) {}
    KIVMathMarshFunctionMultiResImp(const KIVMathMarshFunctionMultiResImp&) = default;
    KIVMathMarshFunctionMultiResImp& operator=(const KIVMathMarshFunctionMultiResImp&) = default;
    /// Sums of sums, however deep, are released without recursing.
    ~KIVMathMarshFunctionMultiResImp() override;

    using KIVMathMarshFunction::Evaluate;
    using KIVMathMarshFunction::EvaluateDerivative;

    unsigned char IsAKindOf(const char* className) const override;
    void Init() override { _terms.clear(); }
    int Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const override;
    int Evaluate(const KIVMathVector& point, KIVMathVector& value) const override;
    int EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz, KIVMathVector& value) const override;
    unsigned char IsStreamable(short version) const override;
    int Stream(KIVMathStream& stream) const override;

    std::span<const KIVRef<KIVMathMarshFunction>> GetTerms() const { return _terms; }

private:
    template <class EvaluateTerm>
    int Sum(KIVMathVector& value, EvaluateTerm evaluate) const;

    std::vector<KIVRef<KIVMathMarshFunction>> _terms;
};
