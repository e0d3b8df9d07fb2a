/*
 * Checks the borrowed arguments, has the function evaluate its first component at the points, and
 * turns exhausted memory or threads into a returned code instead of an exception.
 */
#include "KIVFMMMultiEval.h"

#include "KIVMathReport.h"

#include <new>
#include <system_error>

int KIVFMMMultiEval::Run() const try {
    if (!_function || _count < 0 || (_count > 0 && (!_points || !_values))) return KIV_REPORT_NULL(kiv::kNullInput);
    return _function->EvaluateFirst({_points, static_cast<std::size_t>(_count)}, _values, _threadCount);
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
} catch (const std::system_error&) {
    return KIV_REPORT("No thread could be started", kiv::kNullInput);
}
