#pragma once

#include "KIVExport.h"

#include <algorithm>
#include <cstddef>
#include <vector>

/// Describes a class of shared objects. There is one per class, so two are equal when their addresses are.
class KIV_EXPORT KIVStandard_Type {
public:
    KIVStandard_Type(const char* name, std::size_t size, std::initializer_list<const KIVStandard_Type*> parents)
        : _name(name), _size(size), _parents(parents) {}
    KIVStandard_Type(const KIVStandard_Type&) = delete;
    KIVStandard_Type& operator=(const KIVStandard_Type&) = delete;

    const char* Name() const { return _name; }
    std::size_t Size() const { return _size; }

    /// Whether this class is the other one or derives from it.
    bool SubType(const KIVStandard_Type& other) const {
        return this == &other || std::any_of(_parents.begin(), _parents.end(),
                                             [&](const KIVStandard_Type* parent) { return parent->SubType(other); });
    }

private:
    const char* _name;
    std::size_t _size;
    std::vector<const KIVStandard_Type*> _parents;
};
