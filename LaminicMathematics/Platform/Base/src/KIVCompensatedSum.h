#pragma once

namespace kiv {

/// The sum of term(item), a number, a vector or a matrix, by Kahan's method: its error does not grow with the count.
template <class Items, class Value, class Term>
Value CompensatedSum(const Items& items, const Value& zero, Term term) {
    Value sum = zero, excess = zero;
    for (const auto& item : items) {
        const Value corrected = term(item) - excess;
        const Value next = sum + corrected;
        excess = (next - sum) - corrected;
        sum = next;
    }
    return sum;
}

} // namespace kiv
