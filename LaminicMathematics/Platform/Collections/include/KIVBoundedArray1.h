#pragma once

#include "KIVError.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

/// A contiguous array indexed from Lower to Upper, possibly empty.
///
/// Bad bounds, an index out of bounds and unequal lengths raise KIVStandard_Error with no message.
template <class T>
class KIVBoundedArray1 {
public:
    /// Value-initialised elements. Empty when upper is lower - 1.
    KIVBoundedArray1(int lower, int upper)
        : _lower(lower), _length(CheckedLength(lower, upper)), _owned(std::make_unique<T[]>(_length)),
          _items(_owned.get()) {}
    KIVBoundedArray1(int lower, int upper, const T& value) : KIVBoundedArray1(lower, upper) { Init(value); }

    /// A view of the caller's storage, which starts at `first` and must outlive the array.
    static KIVBoundedArray1 Wrap(T& first, int lower, int upper) { return KIVBoundedArray1(&first, lower, upper); }

    /// A copy owns its elements, even that of a view.
    KIVBoundedArray1(const KIVBoundedArray1& other) : KIVBoundedArray1(other.Lower(), other.Upper()) { Assign(other); }
    KIVBoundedArray1(KIVBoundedArray1&& other) noexcept { Swap(other); }
    /// Takes the other's bounds too, unlike Assign.
    KIVBoundedArray1& operator=(KIVBoundedArray1 other) noexcept {
        Swap(other);
        return *this;
    }

    int Lower() const { return _lower; }
    int Upper() const { return _lower + (_length - 1); }
    int Length() const { return _length; }

    const T& Value(int index) const { return _items[Offset(index)]; }
    T& ChangeValue(int index) { return _items[Offset(index)]; }
    void SetValue(int index, T value) { ChangeValue(index) = std::move(value); }
    const T& operator()(int index) const { return Value(index); }
    T& operator()(int index) { return ChangeValue(index); }

    void Init(const T& value) { std::fill(begin(), end(), value); }

    /// Copies the elements of an array of equal length and keeps the bounds.
    void Assign(const KIVBoundedArray1& other) {
        if (other._length != _length) KIVStandard_Error::Raise();
        if (other._items != _items) std::copy(other.begin(), other.end(), begin());
    }

    /// The elements, indexed from 0 and unchecked.
    std::span<T> Items() { return {begin(), end()}; }
    std::span<const T> Items() const { return {begin(), end()}; }
    T* begin() { return _items; }
    T* end() { return _items + _length; }
    const T* begin() const { return _items; }
    const T* end() const { return _items + _length; }

    /// The number of indexes from lower to upper; raises when that is negative or no int.
    static int CheckedLength(std::int64_t lower, std::int64_t upper) {
        const std::int64_t length = upper - lower + 1;
        if (length < 0 || length > INT_MAX) KIVStandard_Error::Raise();
        return static_cast<int>(length);
    }

private:
    KIVBoundedArray1(T* first, int lower, int upper)
        : _lower(lower), _length(CheckedLength(lower, upper)), _items(first) {}

    unsigned Offset(int index) const {
        const unsigned offset = static_cast<unsigned>(index) - static_cast<unsigned>(_lower);
        if (offset >= static_cast<unsigned>(_length)) KIVStandard_Error::Raise();
        return offset;
    }

    void Swap(KIVBoundedArray1& other) {
        std::swap(_lower, other._lower);
        std::swap(_length, other._length);
        std::swap(_owned, other._owned);
        std::swap(_items, other._items);
    }

    int _lower = 1;
    int _length = 0;
    std::unique_ptr<T[]> _owned;
    T* _items = nullptr;
};
