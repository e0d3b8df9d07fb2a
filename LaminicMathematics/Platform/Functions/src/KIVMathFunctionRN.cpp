/*
 * Supplies fallbacks: the partial derivatives throw, and the combined Eval gathers its outputs
 * from the single-valued virtuals.
 */
#include "KIVMathFunctionRN.h"

#include "KIVError.h"

double KIVMathFunctionRN::EvalFirstDeriv(const int&, const double*) const {
    KIV_THROW(KIVMathInternalError());
}

double KIVMathFunctionRN::EvalSecondDeriv(const int&, const int&, const double*) const {
    KIV_THROW(KIVMathInternalError());
}

void KIVMathFunctionRN::Eval(const double* x, int options, double* value, double* gradient, double* hessian) const {
    const int n = _nbVariables;
    if (options & kValue) *value = Eval(x);
    if (options & kGradient) {
        for (int i = 0; i < n; ++i) gradient[i] = EvalFirstDeriv(i, x);
    }
    if (options & kHessian) {
        // Evaluates only j <= i and mirrors the result, so n = 3 takes 6 calls instead of 9.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) hessian[i * n + j] = hessian[j * n + i] = EvalSecondDeriv(i, j, x);
    }
}
