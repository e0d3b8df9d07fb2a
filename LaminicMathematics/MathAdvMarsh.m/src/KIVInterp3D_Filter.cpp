// Gives up difficult samples, and decimates candidates that are too close to each other.
#include "KIVInterp3D.h"

#include "KIVMarshPixellisation.h"
#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "LargestValues.h"

namespace {

constexpr double kDefaultTolerance = 0.01;
constexpr double kPixelShare = 0.0049; // of the filter radius

// The limit that the distance bounds of a candidate must reach.
constexpr double kLimitRadiusMaxShare = 0.121;
constexpr double kLimitFilters = 3.51;
constexpr double kLimitFilterRadiusShare = 0.0078125;

// The spacing of decimation, in shares of the longest edge of the frame.
constexpr double kMaxSpacing = 1.0 / 20;
constexpr double kMinSpacing = 0.00011;
constexpr int kSmallSubSet = 69;
constexpr int kFewCandidates = 5;

} // namespace

int KIVInterp3D::UpdateFilter(int limit, const float* errors, const float* tolerances) {
    if (!errors || !Covers(_statuses) || !Covers(_positions, 3)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    // Points to filter already use up part of the limit: 50 allowed with 10 of them leaves room
    // for 40. With no room left, the statuses are not touched.
    const int room = limit - _nbPointsToFilter;
    // With smoothed errors the radius shrinks from step 3 on: step 4 gives half the filter radius.
    // Step 2 would give it whole, so there is no jump, and the resolution is the floor.
    const double radius =
        std::max(_resolution, _smoothDeviations && _step > 2 ? 2 * _filterRadius / _step : _filterRadius);
    // EffectiveError measures distances through this grid, so it must be rebuilt for the present
    // subset before the loop.
    if (_smoothDeviations) InitializeDistanceFromSubSet();
    _nbDifficult = _nbPointsToFilter;

    if (room >= 1 && HasSubSet()) {
        const bool fewOutside = _nbSamples - GetSubSetSize() <= room;
        kiv::LargestValues worst(room);
        for (int i = 0; i < _nbSamples; ++i) {
            short& status = _statuses[i];
            if (status == Pnt_Warning_And_Be_Filtered) continue;
            // Earlier marks are taken back first, so that the sample is judged afresh. Those with
            // the warning status were skipped above and keep it.
            if (status == Pnt_Is_Difficult) status = Pnt_Without_Information;
            if (status == Pnt_Should_Be_Filtered) status = Pnt_To_Be_Insert;
            if (errors[i] <= (tolerances ? tolerances[i] : kDefaultTolerance) || fewOutside || status > 0)
                status = std::max<short>(status, Pnt_Without_Information);
            else
                worst.Offer(i, EffectiveError(i, errors[i], radius));
        }
        _nbDifficult += static_cast<int>(worst.Items().size());
        out << "Nbre de points difficiles " << _nbDifficult << " sur " << room << "  +  " << _nbPointsToFilter << '\n';
        MarkDifficult(worst.Items(), tolerances);
    }
    out << "Apres UpdateFilter les infos sont :" << '\n';
    return StatsStatusofPnts();
}

/// Beyond the radius from the subset a lower smoothed error stands for the error; within it, the two are blended.
double KIVInterp3D::EffectiveError(int sample, double error, double radius) const {
    double distance = 0;
    if (!_smoothDeviations || !(_smoothDeviations[sample] < error) || DistanceFromSubSet(sample, distance) != 0)
        return error;
    const double smoothed = _smoothDeviations[sample];
    // The blend joins up at both ends: distance 0 gives the error itself, and the radius gives the
    // smoothed one. With radius 4, distance 1, error 8 and smoothed error 4 the result is (3 * 8 +
    // 1 * 4) / 4 = 7.
    return distance < radius ? ((radius - distance) * error + distance * smoothed) / radius : smoothed;
}

void KIVInterp3D::MarkDifficult(std::span<const int> samples, const float* tolerances) {
    _ignoredPoints.RemoveAll();
    const bool bySmoothedError = _level >= kDecimationLevel && _smoothDeviations;
    for (const int i : samples) {
        // At the decimation level a sample whose smoothed error is under half its tolerance is not
        // marked, for example 0.008 against a tolerance of 0.02. It still joins the ignored
        // points.
        if (!bySmoothedError || (tolerances ? tolerances[i] : kDefaultTolerance) / 2 <= _smoothDeviations[i])
            ProtectedChangeType(Pnt_Is_Difficult, _statuses[i]);
        _ignoredPoints.Append(i);
    }
}

int KIVInterp3D::InitializeDistanceFromSubSet() {
    // Dropped first and set again only once the new grid is full, so after a failure
    // DistanceFromSubSet reports an error instead of using a stale or partial grid.
    _pixellisation.reset();
    _pixelSize = kPixelShare * _filterRadius;
    if (!HasSubSet() || !Covers(_positions, 3)) return KIV_REPORT_NULL(kiv::kNullInput);
    const auto grid = std::make_shared<KIVMarshPixellisation>(_pixelSize, _resolution);
    for (const int sample : _subSet)
        if (grid->AddPointInPartition(PositionOf(sample)) != 0) return KIV_REPORT_NULL(kiv::kNullInput);
    _pixellisation = grid;
    return 0;
}

int KIVInterp3D::DistanceFromSubSet(int sample, double& distance) const {
    if (!_pixellisation || sample < 0 || sample >= _nbSamples) return KIV_REPORT_NULL(kiv::kNullInput);
    const KIVMathPoint point = PositionOf(sample);
    // The grid is asked only for a neighbour within one pixel. Without one, the whole subset is
    // searched, on squared distances so that a single root is taken.
    if (const int nearest = _pixellisation->FindNearest(point, _pixelSize); nearest >= 0) {
        distance = point.DistanceTo(_pixellisation->GetPoint(nearest));
    } else {
        double square = KIVdoubleMax;
        for (const int other : _subSet) square = std::min(square, point.SquareDistanceTo(PositionOf(other)));
        distance = std::sqrt(square);
        if (distance < _pixelSize) KIVZMDOutput::GetOut() << " Pb de Pixelisation ?? " << '\n';
    }
    if (Covers(_distanceBoundA)) distance = std::min<double>(distance, _distanceBoundA[sample]);
    return 0;
}

int KIVInterp3D::CandidatDecimation(int& ioNbPointsToInsert) {
    if (_level < kDecimationLevel) return 0;
    std::shared_ptr<KIVMarshPixellisation> grid;
    double filter = 0;
    // May turn crowded subset samples into candidates. The loop below finds the same neighbours in
    // the grid and removes them, so kept + removed can exceed the number passed in, which logs the
    // warning.
    if (ToolsForDecimation(grid, filter, ioNbPointsToInsert, 1.0) != 0) return KIV_REPORT_NULL(kiv::kNullInput);
    // With _radiusMax 10, a filter of 0.1, _filterRadius 10 and a relative radius of 1, the limit
    // is min(1.21, max(0.351, 0.078)) = 0.351.
    const double limit =
        std::min(kLimitRadiusMaxShare * _radiusMax,
                 std::max(kLimitFilters * filter, kLimitFilterRadiusShare * _filterRadius * UpdateRelativeRadius()));
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "LimitFilterRadius = " << limit << " ( " << filter << " ) " << '\n';

    int kept = 0, removed = 0;
    for (int i = 0; i < _nbSamples; ++i) {
        if (_statuses[i] == Pnt_Should_Be_Filtered) out << " Pnt_Should_Be_Filtered is Find !!" << '\n';
        if (_statuses[i] != Pnt_Candidate_Insert) continue;
        const auto allows = [&](const std::vector<float>& bounds) { return !Covers(bounds) || bounds[i] >= limit; };
        if (allows(_distanceBoundA) && allows(_distanceBoundB) &&
            !grid->ExistePointInPartition(PositionOf(i), filter)) {
            // A kept candidate enters the grid at once and shuts out later ones within the filter
            // distance, so among close candidates the lowest index wins.
            grid->AddPointInPartition(PositionOf(i));
            ++kept;
        } else {
            _statuses[i] = Pnt_Without_Information;
            ++removed;
        }
    }
    if (removed)
        out << " Nb Insert Points / Nb Filter Points = " << kept << " / " << removed << " Filter = " << filter << '\n';
    if (kept + removed != ioNbPointsToInsert)
        out << " Warning NbPointsToInsert + NbPointsToDecimate != ioNbPointsToInsert" << '\n';
    ioNbPointsToInsert = kept;
    return 0;
}

// Below the decimation level it returns 0 with the grid still null, so a caller must check the
// level before using the grid, as CandidatDecimation does.
int KIVInterp3D::ToolsForDecimation(std::shared_ptr<KIVMarshPixellisation>& grid, double& filter, int nbCandidates,
                                    double factor) {
    if (grid) return KIV_REPORT("Pixelisation deja faite", kiv::kFailure);
    if (_level < kDecimationLevel) return 0;
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (!HasFrame() || !HasSamples()) {
        out << " Echec dans le filtre des points to insert!" << '\n';
        return kiv::kNullInput;
    }
    filter = DecimationFilter(nbCandidates, factor);
    grid = std::make_shared<KIVMarshPixellisation>(filter, _resolution);
    grid->UpdateBoundingBox(_frame);

    // Samples to keep enter first and untested, so they win over the other subset samples, which
    // are then tested one by one in index order.
    for (int i = 0; i < _nbSamples; ++i)
        if (_statuses[i] == Pnt_To_Be_Keep) grid->AddPointInPartition(PositionOf(i));
    int removed = 0;
    for (int i = 0; i < _nbSamples; ++i) {
        short& status = _statuses[i];
        if (status != Pnt_To_Be_Insert && status != Pnt_To_Be_Insert_And_Modified &&
            status != Pnt_To_Be_Keep_And_Modified)
            continue;
        if (grid->ExistePointInPartition(PositionOf(i), filter)) {
            status = Pnt_Candidate_Insert;
            ++removed;
        } else {
            grid->AddPointInPartition(PositionOf(i));
        }
    }
    out << " ToolsForDecimation " << grid->GetNbPoints() << " Points in the Pixelisation." << '\n';
    out << ".... mais on a virer " << removed << "  Point(s) !!" << '\n';
    out << " Filter Value for decimation = " << filter << '\n';
    return 0;
}

/// Half a cell, or an eighth when there are few candidates, within limits that follow the frame.
double KIVInterp3D::DecimationFilter(int nbCandidates, double factor) const {
    const auto longestSide = [this](unsigned char whole) {
        double size[3] = {};
        GetSizeBox(size, whole);
        return std::max({size[0], size[1], size[2]});
    };
    const int subSetSize = static_cast<int>(_subSet.size());
    // With a subset of 1000, fewer than 10 candidates are few; for a subset of up to about 500 the
    // limit is 5.
    const bool few = nbCandidates < std::max(kFewCandidates, static_cast<int>(0.01 * subSetSize + 0.5));
    const double wanted = (few ? 0.125 : 0.5) * longestSide(0) * factor;
    // The cap is a twentieth of the longest edge, halved while candidates and subset together stay
    // under 69: for an edge of 100, 5 or 2.5.
    const double most = kMaxSpacing * longestSide(1) / (nbCandidates < kSmallSubSet - subSetSize ? 2 : 1);
    const double least = ConfusionForDecimation() + kMinSpacing * longestSide(1);
    // The lower limits are applied last, so they win if they exceed the cap.
    return std::max({std::min(wanted, most), least, _resolution});
}
