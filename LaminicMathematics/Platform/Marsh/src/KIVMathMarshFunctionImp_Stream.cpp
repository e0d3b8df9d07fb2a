/*
 * Writes a Marsh function to a stream and rebuilds it. WriteSetup and ReadSetup handle what
 * precedes the pre-function's record, WriteRest and ReadRest what follows it, and each pair must
 * keep the same sequence of fields. Values that cannot hold mark the stream as failed, and
 * ReadRest checks that mark before it builds anything.
 */
#include "KIVMathMarshFunctionImp.h"
#include "MarshKernels.h"
#include "MarshRecords.h"

#include <cmath>

namespace {

using Setup = KIVMathMarshFunctionImp::Setup;

/// Whether the kernel is one that a solve of this order could have used. A solve takes the order of its kernel, or a
/// higher one; without a kernel, nothing is solved.
bool IsKernelOf(const Setup& setup) {
    const KIVMathMarshExternFunction* kernel = setup.kernel.Get();
    return kernel ? kernel->GetOrder() <= setup.order : setup.order == 0;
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
    // A solve chooses a positive and finite scale; a function that was never solved has 1.
    if (!(frame.scale > 0 && std::isfinite(frame.scale))) stream.SetFailed();
    return frame;
}

} // namespace

unsigned char KIVMathMarshFunctionImp::IsStreamable(short version) const {
    return kiv::IsRecordable(*this, version);
}

int KIVMathMarshFunctionImp::Stream(KIVMathStream& stream) const {
    // The base class reports the failure, and nothing has been written by then.
    if (!IsStreamable(KIVZMDStreamVersionOfNZMDSaved())) return KIVMathMarshFunction::Stream(stream);
    return kiv::WriteMarshFunction(stream, *this);
}

bool KIVMathMarshFunctionImp::HasRecordableParts(short version) const {
    return version >= KIVZMDStreamVersionOfNZMDSaved() && (!_setup.kernel || kiv::IsBuiltInKernel(*_setup.kernel));
}

void KIVMathMarshFunctionImp::WriteSetup(KIVMathStream& stream) const {
    kiv::WriteKernel(stream, _setup.kernel.Get());
    stream.WriteLong(_setup.order);
    stream.WriteShort(_setup.codeLevel);
    stream.WriteBoolean(_setup.multiQuadC.has_value());
    // The flag before each optional part tells the reader whether to expect it, so a value is
    // written only after a true flag.
    if (_setup.multiQuadC) stream.WriteDouble(*_setup.multiQuadC);
    stream.WriteBoolean(!_setup.metric.IsNull());
    if (_setup.metric) stream.WriteTransformation(KIVMathTransformation(_setup.metric->GetMatrix()));
    // This flag must stay last, as ReadSetup returns it to say whether another record comes next.
    stream.WriteBoolean(!_setup.preFunction.IsNull());
}

void KIVMathMarshFunctionImp::WriteRest(KIVMathStream& stream) const {
    WriteFrame(stream, _frame);
    stream.WriteLong(static_cast<int>(_centres.size()));
    for (std::size_t j = 0; j < _centres.size(); ++j) {
        stream.WritePoint(_centres[j]);
        kiv::WriteOrders(stream, _orders[j]);
    }
    for (const double coefficient : _coefficients) stream.WriteDouble(coefficient);
    stream.WriteDouble(_energy);
    stream.WriteBoolean(_ok);
}

bool KIVMathMarshFunctionImp::ReadSetup(KIVMathStream& stream, Setup& setup) {
    setup.kernel = kiv::ReadKernel(stream);
    stream.ReadLong(setup.order);
    stream.ReadShort(setup.codeLevel);
    // The optional has to hold a value before the stream can read into it.
    if (kiv::ReadFlag(stream)) stream.ReadDouble(setup.multiQuadC.emplace());
    if (kiv::ReadFlag(stream)) {
        KIVMathTransformation metric;
        stream.ReadTransformation(metric);
        setup.metric = new KIVMathMarshMetric(metric.GetMatrix());
    }
    return kiv::ReadFlag(stream);
}

KIVRef<KIVMathMarshFunctionImp> KIVMathMarshFunctionImp::ReadRest(KIVMathStream& stream, Setup setup) {
    // A constant that was not set counts as 0 and passes. The negated comparison also catches NaN,
    // which fails every ordering test.
    const double constant = setup.multiQuadC.value_or(0);
    if (setup.order < 0 || setup.order > kiv::kMaxMarshOrder || !(constant >= 0 && std::isfinite(constant)) ||
        !IsKernelOf(setup))
        stream.SetFailed();
    const KIVMarshFrame frame = ReadFrame(stream);
    std::vector<KIVMathPoint> centres(kiv::ReadItemCount(stream, sizeof(KIVMathPoint)));
    std::vector<KIVMarshOrders> orders(centres.size());
    for (std::size_t j = 0; j < centres.size(); ++j) {
        stream.ReadPoint(centres[j]);
        orders[j] = kiv::ReadOrders(stream);
    }
    // Without a kernel the sources have no value, and ForceFunctionOK would build no groups for
    // them.
    if (!setup.kernel && !centres.empty()) stream.SetFailed();
    // The constructor sizes the monomials by the order, so an order out of range must not get that
    // far.
    if (stream.IsFailed()) return {};

    KIVRef<KIVMathMarshFunctionImp> function = new KIVMathMarshFunctionImp(std::move(setup));
    function->SetSources(frame, std::move(centres), std::move(orders));
    // The record holds no count of coefficients: SetSources has sized the array from the centres
    // and the order. Five centres with order 2 make 3 * (5 + 4) = 27 numbers.
    for (double& coefficient : function->_coefficients) stream.ReadDouble(coefficient);
    stream.ReadDouble(function->_energy);
    // Has to follow the coefficients, because a true flag copies them into the groups.
    function->ForceFunctionOK(kiv::ReadFlag(stream));
    return stream.IsFailed() ? nullptr : function;
}
