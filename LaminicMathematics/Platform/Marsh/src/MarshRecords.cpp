#include "MarshRecords.h"

#include "KIVMathMarshFunctionImp.h"
#include "KIVMathMarshFunctionMultiResImp.h"

#include <cmath>
#include <utility>
#include <vector>

namespace kiv {

void WriteFunctionTag(KIVMathStream& stream, MarshFunctionTag tag) {
    stream.WriteShort(static_cast<short>(tag));
    stream.WriteShort(KIVZMDStreamVersionOfNZMDSaved());
}

bool IsWithinRecordDepth(const KIVMathMarshFunction& function) {
    std::vector<std::pair<const KIVMathMarshFunction*, int>> pending{{&function, 1}};
    while (!pending.empty()) {
        const auto [next, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxRecordDepth) return false;
        if (const auto* single = dynamic_cast<const KIVMathMarshFunctionImp*>(next)) {
            if (const KIVMathMarshFunction* preFunction = single->GetSetup().preFunction.Get())
                pending.emplace_back(preFunction, depth + 1);
        } else if (const auto* sum = dynamic_cast<const KIVMathMarshFunctionMultiResImp*>(next)) {
            for (const KIVRef<KIVMathMarshFunction>& term : sum->GetTerms())
                pending.emplace_back(term.Get(), depth + 1);
        }
    }
    return true;
}

KIVRef<KIVMathMarshFunction> ReadMarshFunction(KIVMathStream& stream, int depth) {
    short tag = 0, version = 0;
    stream.ReadShort(tag);
    stream.ReadShort(version);
    if (version == KIVZMDStreamVersionOfNZMDSaved() && depth < kMaxRecordDepth) {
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

bool IsUsableLength(double length) {
    return length > 0 && std::isnormal(length * length);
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
