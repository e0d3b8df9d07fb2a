#pragma once

#include "KIVError.h"
#include "KIVmath_SingleTab.h"

/// The storage and element access of the math kernel's vectors: elements Lower to Upper, on the stack arena (see
/// KIVToolkit_MemoryReset). One thread at a time.
///
/// An index out of bounds raises KIVStandard_Error with the message " ".
template <class T>
class KIV_EXPORT KIVmath_BaseVector {
public:
    /// The elements are not initialised.
    KIVmath_BaseVector(int lower, int upper) : _array(lower, upper) {}
    KIVmath_BaseVector(int lower, int upper, T initialValue) : _array(lower, upper) { Init(initialValue); }
    KIVmath_BaseVector(const KIVmath_BaseVector&) = default;
    /// Copies the other's elements to the start of this vector, which keeps its bounds; raises when they do not fit.
    KIVmath_BaseVector& operator=(const KIVmath_BaseVector& other) {
        other._array.Copy(_array);
        return *this;
    }

    int Lower() const { return _array.Lower(); }
    int Upper() const { return _array.Upper(); }
    int Length() const { return _array.Length(); }

    T& Value(int index) { return Checked(index); }
    const T& Value(int index) const { return Checked(index); }
    T& operator()(int index) { return Checked(index); }
    const T& operator()(int index) const { return Checked(index); }
    /// The elements, indexed from 0 and unchecked.
    std::span<T> Items() { return _array.Items(); }
    std::span<const T> Items() const { return _array.Items(); }

    void Init(T value) { _array.Init(value); }

protected:
    /// Renumbers the elements from the given index.
    void SetLower(int lower) { _array.SetLower(lower); }

private:
    T& Checked(int index) const {
        if (index < Lower() || index > Upper()) KIVStandard_Error::Raise(" ");
        return _array(index);
    }

    KIVmath_SingleTab<T> _array;
};

/// Holds pivot indexes and the shapes of profile matrices.
using KIVmath_IntegerVector = KIVmath_BaseVector<int>;
