#pragma once

#include "KIVMathPlateFunction.h"

#include <atomic>

/// The reference count of the exact and the quick function. It starts at 0, in a copy too.
class KIVMathPlateCountedFunction : public KIVMathPlateFunction {
public:
    void AddRef() final { ++_myRefCount; }
    void Release() final {
        if (--_myRefCount < 1) delete this;
    }

    virtual ~KIVMathPlateCountedFunction() = default;

protected:
    KIVMathPlateCountedFunction() = default;
    KIVMathPlateCountedFunction(const KIVMathPlateCountedFunction&) : KIVMathPlateFunction() {}
    KIVMathPlateCountedFunction& operator=(const KIVMathPlateCountedFunction&) { return *this; }

private:
    std::atomic<int> _myRefCount = 0;
};
