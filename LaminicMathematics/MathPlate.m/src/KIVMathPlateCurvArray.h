#pragma once

#include "KIVError.h"
#include "KIVMathPlateFactory.h"
#include "KIVMathReport.h"

#include <string_view>
#include <vector>

/// What the arrays of the two kinds of curve constraints have in common.
template <class Interface, class Element>
class KIVMathPlateCurvArray : public Interface {
public:
    int GetDimension() const override { return _dimension; }
    int GetLength(int& length) const override { return length = static_cast<int>(_elements.size()); }
    int GetStructureCounter(int& counter) const override {
        counter = _structureCounter;
        return 0;
    }
    int IsAKindOfArray(const char* name) const override {
        const std::string_view asked = name ? name : "";
        return asked == _interfaceName || asked == "KIVIMathPlateCurvConstraintArray" ||
               asked == "KIVIMathPlateConstraintArray";
    }

protected:
    KIVMathPlateCurvArray(const char* interfaceName, int length, int dimension)
        : _interfaceName(interfaceName), _dimension(dimension) {
        if (dimension < 1) KIVFatalError("AssertionFailed:_Dimension>0", __FILE__, __LINE__);
        if (length < 1) KIVFatalError("AssertionFailed:_Length>0", __FILE__, __LINE__);
        _elements.resize(length);
        for (Element& element : _elements) element.SetDimension(dimension);
    }

    /// Runs the action on one element and returns 0, or returns 1 for a bad index.
    template <class Action>
    int With(int index, Action action) const {
        if (index < 0 || index >= std::ssize(_elements)) return kiv::kFailure;
        action(_elements[index]);
        return 0;
    }

    int Replace(int index, const Element& replacement) {
        return With(index, [&](Element& element) {
            element = replacement;
            ++_structureCounter;
        });
    }

private:
    const char* _interfaceName;
    int _dimension;
    int _structureCounter = 0;
    mutable std::vector<Element> _elements; // the getters hand out pointers through which callers may write
};
