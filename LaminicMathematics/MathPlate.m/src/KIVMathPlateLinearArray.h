#pragma once

#include "KIVMathPlateLinearConstraint.h"

/// What the arrays of the two kinds of linear constraints have in common.
template <class Interface, class Element, class Coefficients>
class KIVMathPlateLinearArray : public Interface {
public:
    explicit KIVMathPlateLinearArray(int count) : _elements(count) {}

    int SetConstraint(int index, KIVIMathPlatePPCArray* ppcs, const Coefficients& coefficients) override {
        return Replace(index, Element(ppcs, coefficients), 1);
    }
    int GetPPCArray(int index, KIVIMathPlatePPCArray*& ppcs) const override {
        return _elements.With(index, [&](const Element& element) { ppcs = element.GetPPCs(); });
    }
    int GetNumberOfConstraints(int& count) const override {
        count = _elements.Count();
        return 0;
    }
    int GetStructureCounter(int& counter) const override {
        counter = _structureCounter;
        return 0;
    }

protected:
    int Replace(int index, Element replacement, int countedChanges) {
        return _elements.With(index, [&](Element& element) {
            element = std::move(replacement);
            _structureCounter += countedChanges;
        });
    }
    int FindCoefficients(int index, Coefficients*& coefficients) const {
        return _elements.With(index, [&](Element& element) { coefficients = element.GetCoefficients(); });
    }

private:
    KIVMathPlateElements<Element> _elements;
    int _structureCounter = 0;
};
