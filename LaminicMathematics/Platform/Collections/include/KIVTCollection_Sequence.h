/*
 * Gives each item its own heap allocation and keeps only the owning pointers in a vector. An
 * insertion therefore shifts pointers and not items.
 */
#pragma once

#include "KIVError.h"

#include <memory>
#include <utility>
#include <vector>

/// A sequence indexed from 1 in constant time, whose items keep their addresses when others are inserted.
/// An index out of range raises KIVStandard_Error.
template <class T>
class KIVTCollection_Sequence {
public:
    KIVTCollection_Sequence() = default;
    // Clones each item into a new allocation, so the copies have addresses of their own.
    KIVTCollection_Sequence(const KIVTCollection_Sequence& other) {
        for (const auto& node : other._nodes) Append(*node);
    }
    KIVTCollection_Sequence(KIVTCollection_Sequence&&) noexcept = default;
    // The parameter is already a separate sequence, so self-assignment works too; it takes the old
    // items away with it.
    KIVTCollection_Sequence& operator=(KIVTCollection_Sequence other) noexcept {
        _nodes.swap(other._nodes);
        return *this;
    }

    int Length() const { return static_cast<int>(_nodes.size()); }
    const T& Value(int index) const { return Find(index); }
    T& ChangeValue(int index) { return Find(index); }
    const T& operator()(int index) const { return Find(index); }
    T& operator()(int index) { return Find(index); }

    void Append(T item) { InsertAfter(Length(), std::move(item)); }
    /// Index 0 inserts at the front.
    void InsertAfter(int index, T item) {
        // Unlike in Find, Length() is valid here: with 3 items, index 3 puts the new one at
        // position 4.
        if (index < 0 || index > Length()) KIVStandard_Error::Raise();
        _nodes.insert(_nodes.begin() + index, std::make_unique<T>(std::move(item)));
    }
    void Assign(const KIVTCollection_Sequence& other) { *this = other; }
    void Clear() { _nodes.clear(); }

private:
    // Constness stops at the pointers, which lets one const method serve both kinds of accessor.
    T& Find(int index) const {
        if (index < 1 || index > Length()) KIVStandard_Error::Raise();
        return *_nodes[index - 1];
    }

    std::vector<std::unique_ptr<T>> _nodes;
};
