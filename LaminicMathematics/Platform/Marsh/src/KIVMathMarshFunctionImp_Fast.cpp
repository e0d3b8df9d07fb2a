#include "KIVMarshMultipole.h"
#include "KIVMathMarshFunctionImp.h"
#include "KIVMathProgressContext.h"
#include "MarshCodes.h"
#include "MarshKernels.h"
#include "VectorKernels.h"

#include <algorithm>
#include <new>

unsigned char KIVMathMarshFunctionImp::CanUseFastEvaluation() const {
    return _setup.kernel && kiv::IsBuiltInKernel(*_setup.kernel) && !_setup.metric;
}

int KIVMathMarshFunctionImp::ActivateFastEvaluation(unsigned char active, double tolerance,
                                                    KIVMathProgressContext* progress) {
    if (!active) {
        _fast.reset();
        return 0;
    }
    if (!CanUseFastEvaluation()) return kiv::kNotSupported;
    if (!(tolerance >= 0)) return KIV_REPORT_NULL(kiv::kNullInput);
    // The multipole expands a power of r^2 + C^2. Wendland's kernel is compact whatever its support: over the boxes,
    // or over all centres from a support of KIVMathInfinite on, its sum is as fast, and exact.
    if (!kiv::GetKernelExponent(*_setup.kernel)) return 0;
    return SetFastAccuracy(tolerance, tolerance, progress);
}

int KIVMathMarshFunctionImp::UpdateFastCoef(double accuracy, KIVMathProgressContext* progress) {
    return _fast ? SetFastAccuracy(_fast->tolerance, std::min(_fast->tolerance, accuracy), progress) : 0;
}

int KIVMathMarshFunctionImp::SetFastAccuracy(double tolerance, double accuracy, KIVMathProgressContext* progress) try {
    if (progress && progress->SetProgressValue(0)) return kiv::kInterrupted;
    _fast = {tolerance, accuracy, CurrentMultipole(accuracy)};
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

/// For the coefficients as they are now. Of the last one it keeps the tree, or everything if that still serves.
std::shared_ptr<const KIVMarshMultipole> KIVMathMarshFunctionImp::CurrentMultipole(double accuracy) const {
    const Sources sources = CollectSources({});
    if (_fast && _fast->multipole->IsBuiltFor(sources.weights, accuracy)) return _fast->multipole;
    auto tree = _fast ? _fast->multipole->GetTree()
                      : std::make_shared<const KIVMarshPointTree>(sources.centres, KIVMarshMultipole::kLeafSize);
    return std::make_shared<const KIVMarshMultipole>(*_setup.kernel, std::move(tree), sources.weights, accuracy);
}

int KIVMathMarshFunctionImp::EvaluateFirst(std::span<const KIVMathPoint> points, double* values,
                                           int threadCount) const {
    if (!_ok) return kiv::kWrongState;
    if (_frame.symmetric) { // the first component then mixes those of the frame
        for (const KIVMathPoint& point : points) {
            KIVMathVector value;
            if (const int code = Evaluate(point, value)) return code;
            *values++ = value.x;
        }
        return 0;
    }
    std::vector<KIVMathPoint> inFrame(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        inFrame[i] = _frame.ToFrame(points[i]);
        if (!inFrame[i].IsFinite()) return kiv::kFailure;
        values[i] = SumPolynomial(inFrame[i], {}).x;
    }
    for (const KIVMarshSourceGroup& group : _groups) {
        if (IsSummedFast(group, {}))
            _fast->multipole->AddFirstSums(inFrame, values, threadCount);
        else
            group.AddFirstSums(*_setup.kernel, inFrame, values, threadCount);
    }
    return kiv::AllFinite(values, std::ssize(points)) ? 0 : kiv::kFailure;
}
