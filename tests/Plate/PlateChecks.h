#pragma once

#include "Plates.h"

#include <gmock/gmock.h>

MATCHER_P2(IsWithin, tolerance, expected, "") {
    *result_listener << "(" << arg.x << ", " << arg.y << ", " << arg.z << ")";
    return (arg - expected).Norm() <= tolerance;
}

inline auto ThrowsInputError(int id) {
    return testing::Throws<KIVMathInputError>(testing::Property(&KIVError::GetId, id));
}

inline auto FailsAssertion(const std::string& condition) {
    return testing::ThrowsMessage<KIVError>(testing::StrEq("AssertionFailed:" + condition));
}

/// Whether SetData takes the stored form of a function back, to the same bits.
inline bool ReadsBack(const KIVMathPlateFunction& function) {
    const support::PlateData data(function);
    const auto read = data.Function();
    return read && support::PlateData(*read) == data;
}

/// The number that a getter writes.
template <class Array, class Interface>
int Read(const KIVRef<Array>& array, int (Interface::*getter)(int&) const) {
    int number = -1;
    (array.Get()->*getter)(number);
    return number;
}
