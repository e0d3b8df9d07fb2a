/*
 * Wraps a std::vector so that callers count positions from 1, with one range check turning a
 * position into a vector index. Iteration and the spans bypass that check. A search answers with a
 * position that indexing and removal accept as it is.
 */
#pragma once

#include "KIVError.h"
#include "KIVMathPoint.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

/// A growable array indexed from 1. An index out of range raises KIVStandard_Error.
template <class T>
class KIVRawColl {
public:
    KIVRawColl() = default;
    KIVRawColl(std::initializer_list<T> items) : _items(items) {}
    explicit KIVRawColl(std::vector<T> items) : _items(std::move(items)) {}

    int Size() const { return static_cast<int>(_items.size()); }
    T& operator[](int position) { return _items[Offset(position)]; }
    const T& operator[](int position) const { return _items[Offset(position)]; }

    /// The position of the first item equal to the given one, or 0.
    int Locate(const T& item) const {
        const auto found = std::find(begin(), end(), item);
        // Among 7, 9, 9 the search for 9 stops at offset 1 and returns 2. No item has position 0,
        // so that value is free to mean absent.
        return found == end() ? 0 : static_cast<int>(found - begin()) + 1;
    }

    void Append(T item) { _items.push_back(std::move(item)); }
    // The check comes before the erasure, so a bad position removes nothing. Later items move down
    // one position.
    void RemovePosition(int position) { _items.erase(begin() + Offset(position)); }
    void RemoveAll() { _items.clear(); }

    /// The items, indexed from 0.
    std::span<T> Items() { return _items; }
    std::span<const T> Items() const { return _items; }
    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

    bool operator==(const KIVRawColl&) const = default;

private:
    // An empty collection has no valid position, so even 1 raises.
    int Offset(int position) const {
        if (position < 1 || position > Size()) KIVStandard_Error::Raise();
        return position - 1;
    }

    std::vector<T> _items;
};

using KIVRawColldouble = KIVRawColl<double>;
using KIVRawCollint = KIVRawColl<int>;
using KIVRawCollPV = KIVRawColl<void*>;
using KIVListPtrZMDVoidP = KIVRawColl<void*>;
using KIVListValKIVMathPoint = KIVRawColl<KIVMathPoint>;
