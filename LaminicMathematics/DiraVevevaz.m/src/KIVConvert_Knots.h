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
