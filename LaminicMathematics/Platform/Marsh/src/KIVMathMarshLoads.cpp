/*
 * Walks the loaded constraint arrays to count, find and draw their points. Positions given to
 * callers start at 1, which leaves 0 free to mean "not loaded".
 */
#include "KIVMathMarshLoads.h"

#include "KIVMathDebugFactory.h"
#include "KIVMathReport.h"

#include <algorithm>

int KIVMathMarshLoads::CountPoints() const {
    int count = 0;
    ForEachPointArray([&](const KIVIMathMarshPPCArray& array) { count += array.GetNbConstraints(); });
    return count;
}

int KIVMathMarshLoads::LocatePinpoints(const KIVIMathMarshPPCArray* array) const {
    for (int i = 0; i < std::ssize(pinpoints); ++i)
        if (pinpoints[i].Get() == array) return i + 1;
    return 0;
}

// Takes the positions that LocatePinpoints returns, so 0 and anything past the end give null.
KIVIMathMarshPPCArray* KIVMathMarshLoads::GetPinpoints(int position) const {
    return position >= 1 && position <= std::ssize(pinpoints) ? pinpoints[position - 1].Get() : nullptr;
}

int KIVMathMarshLoads::DisplayPinpoints(KIVMathDebugFactory* factory) const {
    constexpr int kColourCount = 16;
    if (!factory) return kiv::kFailure;
    const int arrayCount = static_cast<int>(pinpoints.size());
    int drawn = 0;
    for (int i = 0; i < arrayCount; ++i) {
        // Spreads the arrays over the colours: with three arrays the step is 15 / 3 = 5, giving
        // the pairs (0, 15), (5, 10) and (10, 5).
        const int shift = i * std::max((kColourCount - 1) / arrayCount, 1);
        const KIVMathDebugFactory::Colour colour{shift % kColourCount, (kColourCount - 1 - shift) % kColourCount};
        for (int k = 0; k < pinpoints[i]->GetNbConstraints(); ++k) {
            const KIVMathMarshPinpointConstraint* constraint = pinpoints[i]->GetConstraint(k);
            if (!constraint) continue;
            if (factory->DrawPoint(constraint->PntConverted(), colour)) ++drawn;
            // Only a constraint without derivatives has a value that is a position, so only there
            // can a segment join the point to its target.
            if (constraint->Orders() == KIVMarshOrders{})
                factory->DrawSegment(constraint->PntConverted(), KIVMathPoint(constraint->Value()), colour);
        }
    }
    return drawn;
}
