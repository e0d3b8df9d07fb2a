#pragma once

#include "KIVError.h"
#include "KIVMathPlateFactory.h"
#include "KIVMathReport.h"

#include <algorithm>
#include <vector>

/// The elements of a constraint array of the solver, and the checks on their use.
template <class Element>
class KIVMathPlateElements {
public:
    explicit KIVMathPlateElements(int count) : _elements(std::max(count, 0)) {
        if (_elements.empty()) KIV_REPORT_NULL(kiv::kNullInput);
    }

    int Count() const { return static_cast<int>(_elements.size()); }

    /// Runs the action on one element and returns 0; reports an array without elements; throws for a bad index.
    template <class Action>
    int With(int index, Action action) const {
        if (_elements.empty()) return KIV_REPORT_NULL(kiv::kNullInput);
        if (index < 0 || index >= Count()) KIV_THROW(KIVMathInputError(kBadIndex));
        action(_elements[index]);
        return 0;
    }

private:
    static constexpr int kBadIndex = 6;

    mutable std::vector<Element> _elements; // the getters hand out pointers through which callers may write
};

namespace kiv {

/// The body of the factories that take a count. The constructor reports a count below 1.
template <class Array>
Array* CreateCountedPlateArray(int count) {
    return HandOutPlateArray([count] {
        const auto array = NewPlateArray<Array>(count);
        return count > 0 ? array : nullptr;
    });
}

} // namespace kiv
