#include "MarshRecords.h"

#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"

namespace kiv {

void WriteFunctionTag(KIVMathStream& stream, MarshFunctionTag tag) {
    stream.WriteShort(static_cast<short>(tag));
    stream.WriteShort(KIVZMDStreamVersionOfNZMDSaved());
}

KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream, int depth) {
    constexpr int kMaxDepth = 1000; // a corrupt record must not exhaust the stack
    short tag = 0, version = 0;
    stream.ReadShort(tag);
    stream.ReadShort(version);
    if (version == KIVZMDStreamVersionOfNZMDSaved() && depth < kMaxDepth) {
        switch (static_cast<MarshFunctionTag>(tag)) {
        case MarshFunctionTag::kRadialBasis: return KIVMathMarshFunctionImp::Read(stream, depth);
        case MarshFunctionTag::kSum: return KIVMathMarshFunctionMultiResImp::Read(stream, depth);
        }
    }
    stream.SetFailed();
    return {};
}

int ReadItemCount(KIVMathStream& stream, std::size_t itemBytes) {
    int count = 0;
    stream.ReadLong(count);
    if (count >= 0 && count * itemBytes <= stream.GetRemainingBytes()) return count;
    stream.SetFailed();
    return 0;
}

bool ReadFlag(KIVMathStream& stream) {
    unsigned char flag = 0;
    stream.ReadBoolean(flag);
    return flag != 0;
}

void WriteOrders(KIVMathStream& stream, const KIVMarshOrders& orders) {
    for (int axis = 0; axis < 3; ++axis) stream.WriteLong(orders[axis]);
}

KIVMarshOrders ReadOrders(KIVMathStream& stream) {
    KIVMarshOrders orders;
    for (int axis = 0; axis < 3; ++axis) stream.ReadLong(orders[axis]);
    if (orders.IsWithin(KIVMathMarshPinpointConstraint::kMaxOrder)) return orders;
    stream.SetFailed();
    return {};
}

} // namespace kiv
