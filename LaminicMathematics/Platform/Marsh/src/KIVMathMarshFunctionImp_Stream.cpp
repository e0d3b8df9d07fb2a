#include "KIVMathMarshFunctionImp.h"
#include "MarshKernels.h"
#include "MarshRecords.h"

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
    if (setup.order < 0 || setup.order > kiv::kMaxMarshOrder || !(setup.multiQuadC.value_or(0) >= 0))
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
    if (!(frame.scale > 0)) stream.SetFailed();
    return frame;
}

} // namespace

unsigned char KIVMathMarshFunctionImp::IsStreamable(short version) const {
    return version >= KIVZMDStreamVersionOfNZMDSaved() && (!_setup.kernel || kiv::IsBuiltInKernel(*_setup.kernel)) &&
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
    if (stream.IsFailed()) return {};

    KIVRef<KIVMathMarshFunctionImp> function = new KIVMathMarshFunctionImp(std::move(setup));
    function->SetSources(frame, std::move(centres), std::move(orders));
    for (double& coefficient : function->_coefficients) stream.ReadDouble(coefficient);
    stream.ReadDouble(function->_energy);
    function->ForceFunctionOK(kiv::ReadFlag(stream));
    return stream.IsFailed() ? nullptr : function;
}
