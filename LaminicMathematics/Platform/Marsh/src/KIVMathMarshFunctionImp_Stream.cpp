#include "KIVMathMarshFunctionImp.h"
#include "MarshKernels.h"
#include "MarshRecords.h"

#include <cmath>

namespace {

using Setup = KIVMathMarshFunctionImp::Setup;

void WriteSetup(KIVMathStream& stream, const Setup& setup) {
    kiv::WriteKernel(stream, setup.kernel.Get());
    stream.WriteLong(setup.order);
    stream.WriteShort(setup.codeLevel);
    stream.WriteBoolean(setup.multiQuadC.has_value());
    if (setup.multiQuadC) stream.WriteDouble(*setup.multiQuadC);
    stream.WriteBoolean(!setup.metric.IsNull());
    if (setup.metric) stream.WriteTransformation(KIVMathTransformation(setup.metric->GetMatrix()));
    stream.WriteBoolean(!setup.preFunction.IsNull());
    if (setup.preFunction) setup.preFunction->Stream(stream);
}

/// Whether the kernel is one that a solve of this order could have used. A solve takes the order of its kernel, or a
/// higher one; without a kernel, nothing is solved. At order 0 the record of a power kernel looks like that of
/// Wendland's kernel, and only its constant, which a solve derives from the setup's, tells them apart.
bool IsKernelOf(const Setup& setup) {
    const KIVMathMarshExternFunction* kernel = setup.kernel.Get();
    if (!kernel) return setup.order == 0;
    if (kernel->GetOrder() > setup.order) return false;
    if (!kiv::GetKernelExponent(*kernel) || kernel->GetOrder() != 0) return true;
    return kernel->GetMultiQuadC() == kiv::CreateKernelOfOrder(0, setup.multiQuadC, 0)->GetMultiQuadC();
}

Setup ReadSetup(KIVMathStream& stream, int depth) {
    Setup setup;
    setup.kernel = kiv::ReadKernel(stream);
    stream.ReadLong(setup.order);
    stream.ReadShort(setup.codeLevel);
    if (kiv::ReadFlag(stream)) stream.ReadDouble(setup.multiQuadC.emplace());
    if (kiv::ReadFlag(stream)) {
        KIVMathTransformation metric;
        stream.ReadTransformation(metric);
        setup.metric = new KIVMathMarshMetric(metric.GetMatrix());
    }
    if (kiv::ReadFlag(stream)) setup.preFunction = kiv::ReadMarshFunction(stream, depth + 1);
    const double constant = setup.multiQuadC.value_or(0);
    if (setup.order < 0 || setup.order > kiv::kMaxMarshOrder || !(constant >= 0 && std::isfinite(constant)) ||
        !IsKernelOf(setup))
        stream.SetFailed();
    return setup;
}

void WriteFrame(KIVMathStream& stream, const KIVMarshFrame& frame) {
    stream.WriteTransformation(frame.map);
    stream.WritePoint(frame.centre);
    stream.WriteDouble(frame.scale);
    stream.WriteBoolean(frame.symmetric);
}

KIVMarshFrame ReadFrame(KIVMathStream& stream) {
    KIVMarshFrame frame;
    stream.ReadTransformation(frame.map);
    stream.ReadPoint(frame.centre);
    stream.ReadDouble(frame.scale);
    frame.symmetric = kiv::ReadFlag(stream);
    if (!kiv::IsUsableLength(frame.scale)) stream.SetFailed();
    return frame;
}

} // namespace

unsigned char KIVMathMarshFunctionImp::IsStreamable(short version) const {
    return version >= KIVZMDStreamVersionOfNZMDSaved() && kiv::IsWithinRecordDepth(*this) &&
           (!_setup.kernel || kiv::IsBuiltInKernel(*_setup.kernel)) &&
           (!_setup.preFunction || _setup.preFunction->IsStreamable(version));
}

int KIVMathMarshFunctionImp::Stream(KIVMathStream& stream) const {
    if (!IsStreamable(KIVZMDStreamVersionOfNZMDSaved())) return KIVMathMarshFunction::Stream(stream);
    kiv::WriteFunctionTag(stream, kiv::MarshFunctionTag::kRadialBasis);
    WriteSetup(stream, _setup);
    WriteFrame(stream, _frame);
    stream.WriteLong(static_cast<int>(_centres.size()));
    for (std::size_t j = 0; j < _centres.size(); ++j) {
        stream.WritePoint(_centres[j]);
        kiv::WriteOrders(stream, _orders[j]);
    }
    for (const double coefficient : _coefficients) stream.WriteDouble(coefficient);
    stream.WriteDouble(_energy);
    stream.WriteBoolean(_ok);
    return 0;
}

KIVRef<KIVMathMarshFunctionImp> KIVMathMarshFunctionImp::Read(KIVMathStream& stream, int depth) {
    Setup setup = ReadSetup(stream, depth);
    const KIVMarshFrame frame = ReadFrame(stream);
    std::vector<KIVMathPoint> centres(kiv::ReadItemCount(stream, sizeof(KIVMathPoint)));
    std::vector<KIVMarshOrders> orders(centres.size());
    for (std::size_t j = 0; j < centres.size(); ++j) {
        stream.ReadPoint(centres[j]);
        orders[j] = kiv::ReadOrders(stream);
    }
    if (!setup.kernel && !centres.empty()) stream.SetFailed();
    if (stream.IsFailed()) return {};

    KIVRef<KIVMathMarshFunctionImp> function = new KIVMathMarshFunctionImp(std::move(setup));
    function->SetSources(frame, std::move(centres), std::move(orders));
    for (double& coefficient : function->_coefficients) stream.ReadDouble(coefficient);
    stream.ReadDouble(function->_energy);
    function->ForceFunctionOK(kiv::ReadFlag(stream));
    return stream.IsFailed() ? nullptr : function;
}
