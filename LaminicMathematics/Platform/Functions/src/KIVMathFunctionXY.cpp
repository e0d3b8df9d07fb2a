/*
 * Lets any derivative without an override throw.
 */
#include "KIVMathFunctionXY.h"

#include "KIVError.h"

double KIVMathFunctionXY::EvalDeriv(double, double, int, int) const {
    KIV_THROW(KIVMathInternalError());
}
