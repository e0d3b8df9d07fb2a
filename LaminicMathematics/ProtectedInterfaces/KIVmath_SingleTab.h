#pragma once

#include "KIVExport.h"

#include <algorithm>
#include <span>

/// A table indexed from Lower to Upper, on the stack arena (see KIVToolkit_MemoryReset) or on the caller's storage.
/// Indexes are not checked. One thread at a time.
template <class T>
class KIV_EXPORT KIVmath_SingleTab {
public:
    /// Owns its elements, which are not initialised. Empty when upper is lower - 1; a smaller upper bound raises
    /// KIVStandard_Error.
    KIVmath_SingleTab(int lower, int upper);
    /// Refers to the caller's storage, which starts at `first` and must outlive the table.
    KIVmath_SingleTab(const T& first, int lower, int upper);
    /// Owns a copy of the elements.
    KIVmath_SingleTab(const KIVmath_SingleTab& other);
    /// Frees this table's own elements and refers to the other's, which must outlive it.
    KIVmath_SingleTab& operator=(const KIVmath_SingleTab& other);
    ~KIVmath_SingleTab() { Free(); }

    int Lower() const { return _lower; }
    int Upper() const { return _lower + (_length - 1); }
    int Length() const { return _length; }

    T& Value(int index) const { return _items[index - _lower]; }
    T& operator()(int index) const { return Value(index); }
    /// The elements, indexed from 0.
    std::span<T> Items() const { return {_items, _items + _length}; }

    void Init(const T& value) { std::fill_n(_items, _length, value); }
    /// Renumbers the elements from the given index.
    void SetLower(int lower) { _lower = lower; }
    /// Copies the elements to the start of the other table; raises KIVStandard_Error when that is too short.
    void Copy(KIVmath_SingleTab& other) const;
    /// Returns owned elements to the arena and leaves the table empty. Does nothing to a table that owns none.
    void Free();

private:
    int _lower;
    int _length;
    T* _items;
    bool _isOwner;
};

extern template class KIVmath_SingleTab<double>;
extern template class KIVmath_SingleTab<int>;

using KIVmath_SingleTabOfReal = KIVmath_SingleTab<double>;
using KIVmath_SingleTabOfInteger = KIVmath_SingleTab<int>;
