/*
 * Derives the knots that join the pieces at the requested continuity, and one sampling parameter
 * per pole. Samples() then locates those parameters in the pieces, which requires a Valid status.
 */
#include "KIVConvert_Knots.h"

#include "KIVBSplCLib.h"

KIVConvert_Knots::KIVConvert_Knots(int degree, int nbPieces, const KIVTColStd_Array1OfReal& joints,
                                   const KIVTColStd_Array1OfInteger& continuity)
    : knots(new KIVTColStd_HArray1OfReal(1, nbPieces + 1)),
      mults(new KIVTColStd_HArray1OfInteger(1, nbPieces + 1, degree + 1)) {
    for (int k = 0; k <= nbPieces; ++k) knots->SetValue(k + 1, joints(joints.Lower() + k));
    if (!std::is_sorted(knots->begin(), knots->end())) status = Status::DecreasingJoints;

    int nbPoles = degree + 1;
    // Inner joints add poles by their multiplicity: for degree 3, continuity 1 gives multiplicity
    // 2, so two pieces have 4 + 2 = 6 poles and 10 flat knots.
    for (int k = 2; k <= nbPieces; ++k) {
        if (continuity(k) > degree) status = Status::ContinuityTooGreat;
        mults->SetValue(k, degree - continuity(k));
        nbPoles += mults->Value(k);
    }
    if (status != Status::Valid) return;

    flatKnots = KIVTColStd_Array1OfReal(1, nbPoles + degree + 1);
    KIVBSplCLib::FlatKnotSequence(*knots, *mults, degree, false, flatKnots);
    parameters = KIVTColStd_Array1OfReal(1, nbPoles);
    KIVBSplCLib::AverageKnots(degree, flatKnots, parameters);
}

std::vector<KIVConvert_Knots::Sample> KIVConvert_Knots::Samples(JointSide side) const {
    const auto joints = knots->Items();
    const int lastPiece = knots->Length() - 2;
    std::vector<Sample> samples;
    int piece = 0;
    for (const double u : parameters) {
        // The piece only moves forward because the parameters increase; stopping at the last one
        // keeps the end parameter inside it.
        while (piece < lastPiece && (side == JointSide::Right ? u >= joints[piece + 1] : u > joints[piece + 1]))
            ++piece;
        samples.push_back({piece, (u - joints[piece]) / (joints[piece + 1] - joints[piece])});
    }
    return samples;
}
