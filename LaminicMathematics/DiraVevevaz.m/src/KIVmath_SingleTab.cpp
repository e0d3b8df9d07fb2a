/*
 * Manages a one-dimensional table that either owns its elements or views somebody else's.
 * Construction from bounds allocates, and construction from a first element only refers to it.
 * Copy construction duplicates elements, whereas assignment shares them.
 */
#include "KIVmath_SingleTab.h"

#include "KIVBoundedArray1.h"
#include "KIVToolkit_StackArena.h"

template <class T>
KIVmath_SingleTab<T>::KIVmath_SingleTab(int lower, int upper)
    : _lower(lower), _length(KIVBoundedArray1<T>::CheckedLength(lower, upper)),
      _items(static_cast<T*>(KIVToolkit_MemoryAllocate(_length * std::int64_t{sizeof(T)}))), _isOwner(true) {}

// The caller's elements must outlive the table, and writes through it reach them despite the
// const.
template <class T>
KIVmath_SingleTab<T>::KIVmath_SingleTab(const T& first, int lower, int upper)
    : _lower(lower), _length(KIVBoundedArray1<T>::CheckedLength(lower, upper)), _items(const_cast<T*>(&first)),
      _isOwner(false) {}

template <class T>
KIVmath_SingleTab<T>::KIVmath_SingleTab(const KIVmath_SingleTab& other)
    : KIVmath_SingleTab(other.Lower(), other.Upper()) {
    other.Copy(*this);
}

template <class T>
KIVmath_SingleTab<T>& KIVmath_SingleTab<T>::operator=(const KIVmath_SingleTab& other) {
    // A table that is given a view of its own elements goes on owning them.
    if (other._items != _items) {
        // Free also clears _isOwner, so the shared elements will not be released through this
        // table.
        Free();
        _items = other._items;
    }
    _lower = other._lower;
    _length = other._length;
    return *this;
}

// The target keeps its own bounds and may be longer.
template <class T>
void KIVmath_SingleTab<T>::Copy(KIVmath_SingleTab& other) const {
    if (other._length < _length) KIVStandard_Error::Raise(" ");
    if (other._items != _items) std::copy_n(_items, _length, other._items);
}

template <class T>
void KIVmath_SingleTab<T>::Free() {
    if (!_isOwner) return;
    KIVToolkit_MemoryFree(_items);
    _items = nullptr;
    _length = 0;
    _isOwner = false;
}

// The member bodies are visible only here, so each element type in use needs its instantiation.
template class KIVmath_SingleTab<double>;
template class KIVmath_SingleTab<int>;
