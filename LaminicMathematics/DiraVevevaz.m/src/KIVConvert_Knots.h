#pragma once

#include "KIVTColStd.h"

#include <vector>

/// The knots of a B-spline that joins polynomial pieces, and the parameters at which the pieces are sampled for it.
/// Its arrays are indexed from 1.
struct KIVConvert_Knots {
    enum class Status { Valid, DecreasingJoints, ContinuityTooGreat };
    /// The piece to which a parameter on a joint belongs.
    enum class JointSide { Left, Right };

    /// A sampling parameter as seen from its piece.
    struct Sample {
        int piece;       ///< from 0
        double fraction; ///< 0 at the start of the piece, 1 at its end

        double MappedTo(double start, double end) const { return (1 - fraction) * start + fraction * end; }
    };

    /// Reads nbPieces + 1 joints from the lower bound on, and continuity(2) to continuity(nbPieces).
    KIVConvert_Knots(int degree, int nbPieces, const KIVTColStd_Array1OfReal& joints,
                     const KIVTColStd_Array1OfInteger& continuity);

    /// One per parameter.
    std::vector<Sample> Samples(JointSide side) const;

    Status status = Status::Valid;
    Handle_KIVTColStd_HArray1OfReal knots;
    Handle_KIVTColStd_HArray1OfInteger mults;
    KIVTColStd_Array1OfReal flatKnots{1, 0};  ///< empty unless valid
    KIVTColStd_Array1OfReal parameters{1, 0}; ///< the Schoenberg points; empty unless valid
};

namespace kiv {

/// What a pointer or a handle designates; raises KIVStandard_Error when it is null.
template <class Pointer>
auto& Required(const Pointer& pointer) {
    if (!pointer) KIVStandard_Error::Raise("Pointeur Null");
    return *pointer;
}

/// A read-only view, indexed from 1, of a caller's array; empty when the count is not positive.
template <class T>
const KIVBoundedArray1<T> ViewOf(const T* items, std::int64_t count) {
    const int length = KIVBoundedArray1<T>::CheckedLength(1, std::max<std::int64_t>(count, 0));
    return KIVBoundedArray1<T>::Wrap(const_cast<T&>(Required(items)), 1, length);
}

/// A copy, indexed from 1, of a caller's array of pairs.
template <class T>
KIVBoundedArray2<T> TableOfPairs(const T* items, std::int64_t nbPairs) {
    const auto& view = ViewOf(items, 2 * nbPairs);
    KIVBoundedArray2<T> table(1, view.Length() / 2, 1, 2);
    std::copy(view.begin(), view.end(), table.Items().begin());
    return table;
}

} // namespace kiv
