#pragma once

#include "KIVExport.h"

/// A value with the position, from 1, of what it belongs to, for sorting with the largest value first. A plain value.
class KIV_EXPORT KIVTabIndex {
public:
    KIVTabIndex() = default;
    KIVTabIndex(double value, int index) : _value(value), _index(index) {}

    double GetValue() const { return _value; }
    int GetIndex() const { return _index; }

    /// For qsort: -1 when a's value is the larger, 1 when b's is, else 0. Null counts as the value 0.
    static int compare(const void* a, const void* b) {
        const double first = a ? static_cast<const KIVTabIndex*>(a)->_value : 0;
        const double second = b ? static_cast<const KIVTabIndex*>(b)->_value : 0;
        return (second > first) - (first > second);
    }

private:
    double _value = 0;
    int _index = 0;
};
