/*
 * Writes a solver as one flat record and rebuilds a solver from such a record. The record holds
 * the base part, the pinpoint arrays, the settings and, last, the optional basic solver. Nothing
 * in it names its fields, so writer and reader must keep the same order and change together.
 * Stream tests the loads before the first write, while reading goes on through failures that the
 * stream remembers and that are tested before results are kept.
 */
#include "KIVAdvMarshSolverImp.h"
#include "KIVMathMarshSolverImp.h"
#include "KIVMathReport.h"
#include "MarshRecords.h"

namespace {

// The bits of the record's flag byte. 4 would mark a solver that is still being read, so it is never written.
constexpr int kHasPlane = 2;
constexpr int kPreFunctionActive = 8;
constexpr int kKeepSolution = 16;
constexpr int kMute = 32;
constexpr int kHasBasicSolver = 64;
// The sum is 2 + 8 + 16 + 32 + 64 = 122. A new flag must be added here too, or ReadSettings
// refuses the records that carry it.
constexpr int kKnownFlags = kHasPlane | kPreFunctionActive | kKeepSolution | kMute | kHasBasicSolver;

int ReportEmptyArray() {
    return KIV_REPORT(" Empty PPCArray ", kiv::kFailure);
}

// Must pass before WriteArray, which dereferences every constraint without a test.
int CheckComplete(const KIVIMathMarshPPCArray& array) {
    if (array.GetNbConstraints() < 1) return ReportEmptyArray();
    for (int i = 0; i < array.GetNbConstraints(); ++i) {
        const KIVMathMarshPinpointConstraint* constraint = array.GetConstraint(i);
        if (!constraint || !constraint->Orders().IsWithin(KIVMathMarshPinpointConstraint::kMaxOrder))
            return KIV_REPORT_NULL(kiv::kFailure);
    }
    return 0;
}

void WriteArray(KIVMathStream& stream, const KIVIMathMarshPPCArray& array) {
    stream.WriteLong(array.GetNbConstraints());
    for (int i = 0; i < array.GetNbConstraints(); ++i) {
        const KIVMathMarshPinpointConstraint& constraint = *array.GetConstraint(i);
        stream.WriteVector(constraint.Pnt());
        stream.WriteVector(constraint.Value());
        kiv::WriteOrders(stream, constraint.Orders());
    }
}

/// Null when the stream fails.
KIVRef<KIVIMathMarshPPCArray> ReadArray(KIVMathStream& stream) {
    // The size given is a lower bound for one pinpoint: its two vectors, without the orders that
    // follow them.
    const int count = kiv::ReadItemCount(stream, 2 * sizeof(KIVMathVector));
    const auto array = KIVRef<KIVIMathMarshPPCArray>::Adopt(count > 0 ? CreateMarshPPCArray(count) : nullptr);
    if (!array) {
        // A stream that had already failed also yields no usable count, so only a count below 1
        // from a good stream is reported as an empty array.
        if (!stream.IsFailed() && count < 1) ReportEmptyArray();
        stream.SetFailed();
    }
    // A null array has failed the stream above, so the loop never dereferences it.
    for (int i = 0; i < count && !stream.IsFailed(); ++i) {
        KIVMathVector point, value;
        stream.ReadVector(point);
        stream.ReadVector(value);
        const KIVMarshOrders orders = kiv::ReadOrders(stream);
        array->SetConstraint(i, {point, value, orders.x, orders.y, orders.z});
    }
    return stream.IsFailed() ? nullptr : array;
}

// The reads are not tested one by one: ReadSettings checks the stream before it keeps the plane.
KIVMathPlane ReadPlane(KIVMathStream& stream) {
    KIVMathPoint origin;
    KIVMathVector first, second;
    stream.ReadPoint(origin);
    stream.ReadVector(first);
    stream.ReadVector(second);
    return {origin, first, second};
}

} // namespace

// The record has room for pinpoint arrays only, so a single linear array of either kind rules
// streaming out.
unsigned char KIVMathMarshSolverImp::IsStreamable() const {
    return _loads.linearXYZ.empty() && _loads.linearScalar.empty() && IsFunctionStreamable();
}

int KIVMathMarshSolverImp::Stream(KIVMathStream& stream) const {
    if (!IsStreamable()) return KIV_REPORT("This Marsh solver is not streamable", kiv::kFailure);
    for (const auto& array : _loads.pinpoints)
        if (const int code = CheckComplete(*array)) return code;

    // The base part comes first because the reading constructor hands the stream to its base class
    // before it reads anything itself.
    if (const int code = StreamFunction(stream)) return code;
    stream.WriteLong(static_cast<int>(_loads.pinpoints.size()));
    for (const auto& array : _loads.pinpoints) WriteArray(stream, *array);
    WriteSettings(stream);
    return 0;
}

KIVMathMarshSolverImp::KIVMathMarshSolverImp(KIVMathStream& stream) : KIVMathMarshSolverPriv(stream) {
    // An array takes at least the int of its own count, hence the item size. The temporary
    // reference keeps each array alive until Load returns.
    for (int left = kiv::ReadItemCount(stream, sizeof(int)); left > 0 && !stream.IsFailed(); --left)
        Load(ReadArray(stream).Get());
    ReadSettings(stream);
    // A constructor has no code to return, so a caller learns of the failure from the stream.
    if (stream.IsFailed()) KIV_REPORT("The record of a Marsh solver is truncated or corrupt", kiv::kFailure);
}

void KIVMathMarshSolverImp::WriteSettings(KIVMathStream& stream) const {
    stream.WriteTransformation(_settings.transformation);
    stream.WriteDouble(_settings.kernelScale);
    stream.WriteDouble(_settings.mergeDistance);
    for (const int value :
         {_settings.loadLimit, _settings.minimumOrder, _settings.threadCount, int{_settings.internalUse}})
        stream.WriteLong(value);
    stream.WriteShort(_settings.kernelLevel);
    // The byte tells the reader which optional parts follow: a muted solver with a plane and
    // nothing else gives 32 + 2 = 34.
    stream.WriteUChar((_symPlane ? kHasPlane : 0) | (_settings.preFunctionActive ? kPreFunctionActive : 0) |
                      (_settings.keepSolution ? kKeepSolution : 0) | (_settings.mute ? kMute : 0) |
                      (_basicSolver ? kHasBasicSolver : 0));
    if (_symPlane) {
        stream.WritePoint(_symPlane->GetOrigin());
        stream.WriteVector(_symPlane->GetFirstDirection());
        stream.WriteVector(_symPlane->GetSecondDirection());
    }
    stream.WriteDouble(_settings.frozenScale);
    stream.WritePoint(_settings.frozenCentre);
    if (_basicSolver) BasicSolver()->Stream(stream);
}

void KIVMathMarshSolverImp::ReadSettings(KIVMathStream& stream) {
    // Values are read into a copy, so a record that breaks off before the end of the fixed part
    // leaves the members as they were.
    Settings settings = _settings;
    stream.ReadTransformation(settings.transformation);
    stream.ReadDouble(settings.kernelScale);
    stream.ReadDouble(settings.mergeDistance);
    int internalUse = 0;
    for (int* value : {&settings.loadLimit, &settings.minimumOrder, &settings.threadCount, &internalUse})
        stream.ReadLong(*value);
    stream.ReadShort(settings.kernelLevel);
    unsigned char flags = 0;
    stream.ReadUChar(flags);
    // An unknown bit, such as 4, fails the stream, since what follows it could not be interpreted.
    if (flags & ~kKnownFlags) stream.SetFailed();
    std::optional<KIVMathPlane> plane;
    if (flags & kHasPlane) plane = ReadPlane(stream);
    stream.ReadDouble(settings.frozenScale);
    stream.ReadPoint(settings.frozenCentre);
    if (stream.IsFailed()) return;

    settings.internalUse = internalUse != 0;
    settings.preFunctionActive = flags & kPreFunctionActive;
    settings.keepSolution = flags & kKeepSolution;
    settings.mute = flags & kMute;
    _settings = settings;
    _symPlane = plane;
    if (!(flags & kHasBasicSolver)) return;
    auto basicSolver = std::make_unique<KIVAdvMarshSolverImp>(nullptr, -1, -1, -1);
    basicSolver->Read(stream);
    // The settings and the plane are already in place here and stay even if the nested record
    // fails; only the basic solver is then dropped.
    if (!stream.IsFailed()) _basicSolver = std::move(basicSolver);
}
