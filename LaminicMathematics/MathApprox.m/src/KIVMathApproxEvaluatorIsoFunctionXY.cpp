/*
 * Turns a request along one iso into a call of the two-parameter function: an iso along U holds V
 * constant, and the requested order replaces the transversal order only in the running direction.
 */
#include "KIVMathApproxEvaluatorIsoFunctionXY.h"

int KIVMathApproxEvaluatorIsoFunctionXY::Evaluate(int count, int order, double* parameters, double* results) {
    if (!parameters || !results || !_function) return KIV_REPORT_NULL(kiv::kFailure);
    int isoCode = _along == kDirU ? KIVMathApproxFunctionXY::kConstantV : KIVMathApproxFunctionXY::kConstantU;
    double isoValue = _isoValue;
    int orders[] = {_transversalOrder, _transversalOrder};
    orders[_along] = order;
    return _function->Evaluate(_u, _v, &isoCode, &isoValue, &count, parameters, &orders[kDirU], &orders[kDirV],
                               results);
}
