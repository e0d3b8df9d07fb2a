/*
 * Evaluates a function that is the sum of several Marsh functions. Evaluate and EvaluateDerivative
 * pass a lambda to Sum, which runs it on the terms in turn and adds up the parts. The object holds
 * references to its terms, and Clone makes a deep copy by cloning each of them.
 */
#include "KIVMathMarshFunctionMultiResImp.h"

#include "MarshCodes.h"
#include "MarshRecords.h"

#include <new>

KIVMathMarshFunctionMultiResImp::~KIVMathMarshFunctionMultiResImp() {
    for (KIVRef<KIVMathMarshFunction>& term : _terms) kiv::ReleaseNested(std::move(term));
}

unsigned char KIVMathMarshFunctionMultiResImp::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVMathMarshFunctionMultiResImp"}) || KIVMathMarshFunction::IsAKindOf(className);
}

int KIVMathMarshFunctionMultiResImp::Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const try {
    copy = nullptr;
    // Starts as references to the originals, which the loop replaces one by one with their clones.
    std::vector<KIVRef<KIVMathMarshFunction>> clones = _terms;
    for (KIVRef<KIVMathMarshFunction>& term : clones) {
        KIVMathMarshFunction* clone = nullptr;
        const int code = term->Clone(clone, withPreFunction);
        // Ownership is taken before the code is checked, so an early return releases the clones
        // made so far and leaves copy null.
        term = clone;
        if (code != 0 || !clone) return KIV_REPORT_NULL(code != 0 ? code : kiv::kNullInput);
    }
    copy = new KIVMathMarshFunctionMultiResImp(std::move(clones));
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

template <class EvaluateTerm>
int KIVMathMarshFunctionMultiResImp::Sum(KIVMathVector& value, EvaluateTerm evaluate) const {
    KIVMathVector sum; // the caller's value may be its point
    for (const KIVRef<KIVMathMarshFunction>& term : _terms) {
        KIVMathVector part;
        // The first term that fails ends the sum, and the caller's value keeps what it held.
        if (const int code = evaluate(*term, part)) return code;
        sum += part;
    }
    // With no terms this is the zero vector, and the call succeeds.
    value = sum;
    return 0;
}

int KIVMathMarshFunctionMultiResImp::Evaluate(const KIVMathVector& point, KIVMathVector& value) const {
    return Sum(value,
               [&](const KIVMathMarshFunction& term, KIVMathVector& part) { return term.Evaluate(point, part); });
}

int KIVMathMarshFunctionMultiResImp::EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz,
                                                        KIVMathVector& value) const {
    return Sum(value, [&](const KIVMathMarshFunction& term, KIVMathVector& part) {
        return term.EvaluateDerivative(point, idx, idy, idz, part);
    });
}

unsigned char KIVMathMarshFunctionMultiResImp::IsStreamable(short version) const {
    return kiv::IsRecordable(*this, version);
}

int KIVMathMarshFunctionMultiResImp::Stream(KIVMathStream& stream) const {
    // A sum that cannot be recorded gets the base class's failure before a byte is written.
    if (!IsStreamable(KIVZMDStreamVersionOfNZMDSaved())) return KIVMathMarshFunction::Stream(stream);
    return kiv::WriteMarshFunction(stream, *this);
}
