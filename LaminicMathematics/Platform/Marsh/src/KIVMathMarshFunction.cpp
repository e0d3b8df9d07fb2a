/*
 * Gives the two abstract levels of Marsh functions their default answers, which are refusals: no
 * streaming, no coefficients and no fast evaluation. IsAKindOf tests its own name and then hands
 * over to its base class.
 */
#include "KIVMathMarshSolvingFunction.h"
#include "MarshCodes.h"

unsigned char KIVMathMarshFunction::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVMathMarshFunction"});
}

int KIVMathMarshFunction::Stream(KIVMathStream& /*stream*/) const {
    return KIV_REPORT("This Marsh function is not streamable", kiv::kFailure);
}

unsigned char KIVMathMarshSolvingFunction::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVMathMarshSolvingFunction"}) || KIVMathMarshFunction::IsAKindOf(className);
}

int KIVMathMarshSolvingFunction::GetCoefficients(const double*& coefficients, int& centreCount, int& termCount) const {
    coefficients = nullptr;
    centreCount = termCount = 0;
    return kiv::kNotSupported;
}

int KIVMathMarshSolvingFunction::ActivateFastEvaluation(unsigned char active, double /*tolerance*/,
                                                        KIVMathProgressContext* /*progress*/) {
    // Switching off succeeds because nothing was ever on; the request to switch on is what gets
    // refused.
    return active ? kiv::kNotSupported : 0;
}
