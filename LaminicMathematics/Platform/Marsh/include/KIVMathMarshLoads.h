#pragma once

#include "KIVIMathMarshLSCArray.h"
#include "KIVIMathMarshLXYZCArray.h"
#include "KIVRef.h"

#include <vector>

class KIVMathDebugFactory;

/// The constraint arrays that a solver holds, in load order. No entry is null.
struct KIV_EXPORT KIVMathMarshLoads {
    std::vector<KIVRef<KIVIMathMarshPPCArray>> pinpoints;
    std::vector<KIVRef<KIVIMathMarshLXYZCArray>> linearXYZ;
    std::vector<KIVRef<KIVIMathMarshLSCArray>> linearScalar;

    /// Calls visit(KIVIMathMarshPPCArray&) on the pinpoint arrays, then on the members of each linear-XYZ constraint,
    /// then on those of each linear-scalar one. Linear constraints that were never set are skipped.
    template <class Visit>
    void ForEachPointArray(Visit visit) const {
        const auto visitMembers = [&](const auto& arrays) {
            for (const auto& array : arrays)
                for (int i = 0; i < array->GetNbConstraints(); ++i)
                    if (KIVIMathMarshPPCArray* members = array->GetMembers(i)) visit(*members);
        };
        for (const auto& array : pinpoints) visit(*array);
        visitMembers(linearXYZ);
        visitMembers(linearScalar);
    }

    /// Calls visit(const KIVMathMarshPinpointConstraint&) on every pinpoint and member that is set, in the same order.
    template <class Visit>
    void ForEachConstraint(Visit visit) const {
        ForEachPointArray([&](const KIVIMathMarshPPCArray& array) {
            for (int i = 0; i < array.GetNbConstraints(); ++i)
                if (const KIVMathMarshPinpointConstraint* constraint = array.GetConstraint(i)) visit(*constraint);
        });
    }

    /// The number of pinpoints and members.
    int CountPoints() const;

    /// The position of a pinpoint array, from 1, or 0 when it is not loaded.
    int LocatePinpoints(const KIVIMathMarshPPCArray* array) const;
    /// The pinpoint array at a position counted from 1, or null.
    KIVIMathMarshPPCArray* GetPinpoints(int position) const;

    /// Draws the pinpoints, with a colour pair per array, and a segment to the target of each that is no derivative.
    /// Returns the number of points drawn, or 1 without a factory.
    int DisplayPinpoints(KIVMathDebugFactory* factory) const;
};
