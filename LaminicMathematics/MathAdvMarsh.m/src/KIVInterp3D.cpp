// The settings, and the decision that ends each phase.
#include "KIVInterp3D.h"

#include "KIVInterp3DProposal.h"
#include "KIVZMDOutput.h"
#include "LargestValues.h"

#include <new>

namespace {

constexpr int kMaxRepeats = 4;
constexpr int kMaxPhase = 100; // phases that only move points count no step, so the steps alone set no limit
constexpr double kMinShareOut = 0.01;
constexpr double kNearReference = 0.9;
constexpr float kFewPerSubSetPoint = 0.4f;
constexpr int kMinInsertions = 5;
constexpr int kMaxInsertions = 901;

} // namespace

// A percent of 95 gives an allowed share out of 0.05 and a _percentMin of 95. The two then change
// apart, the share in RetryInterpolation and the percentage in UpdatePercentMin.
KIVInterp3D::KIVInterp3D(const KIVTolerance& tolerance, double percent)
    : KIVInterpND(tolerance), _filterRadius(_resolution), _radiusMax(_resolution),
      _allowedShareOut((100 - percent) / 100), _percentMin(percent), _pixelSize(_resolution) {}

void KIVInterp3D::SetLevel(short level) {
    _level = level;
    KIVZMDOutput::GetOut() << " KIVInterp3D SetLevel : " << level << '\n';
}

// Takes ownership: the caller's pointer becomes null and the array held before is freed. The new
// array must come from new[], because the unique_ptr releases it with delete[].
void KIVInterp3D::SetSmoothDeviation(float*& deviations) {
    _smoothDeviations = std::unique_ptr<const float[]>(std::exchange(deviations, nullptr));
}

int KIVInterp3D::GetInsertSize(int average) const {
    return average && _insertSizeBound > _insertSize ? (_insertSize + _insertSizeBound) / 2 : _insertSize;
}

void KIVInterp3D::UpdatePercentMin(int nbSamples) {
    if (_nbSamples < 1 || nbSamples < 1) return;
    const double old = _percentMin;
    // With 1000 samples, a target of 95% and an argument of 50, floor(950.5) - 50 = 900 leaves
    // 90%. Adding 0.5 before the floor rounds to a whole number of samples.
    _percentMin = (std::floor(_nbSamples * old * 0.01 + 0.5) - nbSamples) * 100 / _nbSamples;
    KIVZMDOutput::GetOut() << "Percent OK Target (PercentMin) is Updated from " << old << "%  To  " << _percentMin
                           << "%\n";
}

int KIVInterp3D::UpdateSubSet() {
    return InsertPointsInSubSet(std::exchange(_insertSize, 0));
}

int KIVInterp3D::UpdateGoodSubSetWithSubSet() {
    if (_subSet.empty()) return -1;
    if (!HasComputedValues() || _valueDimension < 3) return KIV_REPORT_NULL(kiv::kNullInput);
    _goodSubSet = _subSet;
    _goodValues.clear();
    // Row j of the computed values belongs to _subSet[j]. The good values keep that order, which
    // UpdateSubSetWithGoodSubSet relies on to put them back.
    for (std::size_t j = 0; j < _subSet.size(); ++j) _goodValues.emplace_back(&_computedValues[j * _valueDimension]);
    return 0;
}

int KIVInterp3D::UpdateSubSetWithGoodSubSet() {
    if (_goodSubSet.empty() || !Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    _subSet = _goodSubSet;
    if (const int status = AllocComputedPoints(GetSubSetSize())) return status;
    for (short& status : _statuses) ProtectedChangeType(Pnt_Without_Information, status);
    for (std::size_t j = 0; j < _subSet.size(); ++j) {
        for (int c = 0; c < 3; ++c) _computedValues[j * _valueDimension + c] = _goodValues[j][c];
        ProtectedChangeType(Pnt_To_Be_Keep, _statuses[_subSet[j]]);
    }
    _nbDifficult = 0;
    return 0;
}

// Adds to maxError, errors and count without resetting them, so the caller sets their starting
// values. A NaN error leaves maxError alone, as std::max keeps its first argument, yet counts as
// over the threshold since the comparison is false.
int KIVInterp3D::EvalFunc(double& maxError, KIVRawColldouble& errors, double threshold, int& count) {
    for (int i = 0; i < _nbSamples; ++i) {
        const double error = EvalError(i);
        maxError = std::max(maxError, error);
        errors.Append(error);
        if (error <= threshold) continue;
        ++count;
        if (_recordRefined) _refinedPoints.Append(i);
    }
    return 0;
}

/// How many samples may stay out of tolerance.
int KIVInterp3D::NbAllowedOut() const {
    // The product is truncated, so 250 samples at a share of 0.05 give 12. The points to filter
    // set a floor: with 20 of them the answer is 20.
    const double share = _allowedShareOut > 0 ? std::min(_allowedShareOut, 1.0) : 0;
    return std::max(static_cast<int>(_nbSamples * share), _nbPointsToFilter);
}

int KIVInterp3D::TestAndRefine(int phase, double* info, unsigned char, short level) try {
    KIVZMDOutput::GetOut() << "Welcome in KIVInterp3D::Test&Refine(...)\n";
    if (phase > (_level < kDecimationLevel ? kMaxStep : kMaxPhase)) return kTooManyPhases;
    phase = std::min(phase, kMaxStep);
    if (!HasSamples() || !HasSubSet()) return KIV_REPORT_NULL(-kiv::kNullInput);
    if (IsRepeating(phase)) return kTooManyPhases;

    std::vector<float> errors(_nbSamples);
    int nbInside = 0;
    for (int i = 0; i < _nbSamples; ++i) {
        const double error = EvalError(i);
        // Infinity fails a finite tolerance and can be ordered, whereas a NaN would slip through
        // std::max and break the ordering that nth_element needs in Survey.
        errors[i] = std::isnan(error) ? std::numeric_limits<float>::infinity() : static_cast<float>(error);
        nbInside += _tolerances[i] >= errors[i];
    }
    const double shareInside = static_cast<double>(nbInside) / _nbSamples;
    if (RetryInterpolation(shareInside)) return kSolvedAgain;
    RecordProgress(shareInside);

    if (_nbSamples - nbInside <= NbAllowedOut()) {
        _insertSize = Survey(phase, errors.data(), info, level).toInsert;
        return kDone;
    }
    // Must precede the survey, because BuildBoxes reads the statuses set here: a sample with a
    // negative one cannot make its box active, and is offered to the box only in local refinement.
    UpdateFilter(NbAllowedOut(), errors.data(), _tolerances.data());
    Proposal proposal = Survey(phase, errors.data(), info, level);
    if (proposal.nbInside < 0) return proposal.nbInside;
    // Tested before the percentage, so a perturbation can start even when enough samples are
    // inside.
    if (StartPerturbation(phase, proposal)) return kPerturb;
    if (proposal.nbInside == _nbSamples || 100.0 * proposal.nbInside / _nbSamples >= _percentMin) {
        InitSubSetFlag();
        return kDone;
    }
    return PlanInsertions(phase, proposal, errors);
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(-kiv::kNullInput);
}

/// Counts the phases in a row that come without a new step.
bool KIVInterp3D::IsRepeating(int phase) {
    // The fourth repeat in a row gives true: once _step is 3, calls with phase 3 count 1, 2, 3, 4.
    // A different phase sets the count back to zero.
    _sameStepCount = phase == _step ? _sameStepCount + 1 : 0;
    return _sameStepCount >= kMaxRepeats;
}

/// Has the client solve again when leaving interpolation mode made things worse.
bool KIVInterp3D::RetryInterpolation(double shareInside) {
    // Armed by a pass in interpolation mode and still armed once that mode is left, until one
    // retry uses it up.
    _retryArmed |= _interpolationMode;
    if (_interpolationMode || !_retryArmed || !(shareInside < _referenceRatio)) return false;
    KIVZMDOutput::GetOut()
        << "L'interpolation n'est pas g\351niale, on reprend les points objectifs pr\351c\351dents et SolveTIAgain()"
        << '\n';
    InsertPointsInSubSet(0);
    _nbDifficult = 0;
    SolveTIAgain();
    // Each retry halves the share, and drops it to zero once the half is not above 0.01: 0.05,
    // 0.025, 0.0125, 0.
    _allowedShareOut = _allowedShareOut / 2 > kMinShareOut ? _allowedShareOut / 2 : 0;
    _retryArmed = false;
    return true;
}

void KIVInterp3D::RecordProgress(double shareInside) {
    if (shareInside > _referenceRatio && _smallResiduals) UpdateGoodSubSetWithSubSet();
    if (!(shareInside > kNearReference * _referenceRatio)) return;
    _currentRatio = shareInside;
    for (const int sample : _subSet) ProtectedChangeType(Pnt_To_Be_Keep, _statuses[sample]);
}

/// Prefers moving the subset's values to changing the subset, when there is little to change. Never twice in a row.
bool KIVInterp3D::StartPerturbation(int phase, const Proposal& proposal) {
    // The exchange clears the flag whatever the outcome, so the pass after a perturbation is
    // refused and the one after that may perturb again.
    if (std::exchange(_perturbationPass, false) || proposal.toMove == 0) return false;
    const auto isFew = [this](int count) { return float(count) / float(_subSet.size()) < kFewPerSubSetPoint; };
    const bool noChange = proposal.toInsert == 0 && proposal.exchanges.empty();
    // With a subset of 100, pending changes give way to moving only in a phase other than _step,
    // with fewer than 40 samples inside and fewer than 40 to insert.
    if (!noChange && !(phase != _step && isFew(proposal.nbInside) && isFew(proposal.toInsert))) return false;

    // Undoes the exchanges of ProposeChanges: the leaving sample gets back the status it handed
    // over. The marks of the samples to move are left in place, as they are what the perturbation
    // needs.
    for (const auto& [leaving, entering] : proposal.exchanges)
        _statuses[leaving] = std::exchange(_statuses[entering], Pnt_Without_Information);
    for (short& status : _statuses)
        if (status == Pnt_Candidate_Insert || status == Pnt_Is_Difficult) status = Pnt_Without_Information;
    _nbDifficult = 0;
    _perturbationPass = true;
    return true;
}

/// Settles which candidates the next phase gets: about a tenth of the samples at most.
int KIVInterp3D::PlanInsertions(int phase, Proposal& proposal, std::span<const float> errors) {
    if (proposal.toInsert > _nbSamples * _percentMin * 0.01 - proposal.nbInside)
        KIVZMDOutput::GetOut() << " On est proche de la solution!! " << '\n';
    int bound = std::max(_nbSamples / 10, kMinInsertions);
    if (_level >= kDecimationLevel) {
        bound = std::clamp(static_cast<int>(_nbSamples * 0.1 + 0.5), kMinInsertions, kMaxInsertions);
        // Lowers toInsert through the reference, so the bound, the no-change test and the choice
        // below all see the count after decimation.
        if (proposal.toInsert > bound) CandidatDecimation(proposal.toInsert);
        _insertSizeBound = std::min(bound, proposal.toInsert);
    }

    const bool noChange = proposal.toInsert == 0 && proposal.exchanges.empty();
    if (noChange && proposal.toMove > 0) return kNextPhase;
    _step = std::min(_step + 1, phase);
    if (noChange) return kNoProgress;
    if (proposal.toInsert > bound) {
        KeepWorstCandidates(bound, errors);
    } else {
        _insertSize = proposal.toInsert;
        // Below the decimation level this changes nothing. Otherwise it writes back the number
        // kept, and _nbFilterAll counts the successive passes through here in which no candidate
        // survived.
        CandidatDecimation(_insertSize);
        _nbFilterAll = proposal.toInsert > 0 && _insertSize == 0 ? _nbFilterAll + 1 : 0;
    }
    return kNextPhase;
}

void KIVInterp3D::KeepWorstCandidates(int count, std::span<const float> errors) {
    KIVZMDOutput::GetOut() << "Trop de points a inserer..." << '\n';
    kiv::LargestValues worst(count);
    for (int i = 0; i < _nbSamples; ++i) {
        if (_statuses[i] != Pnt_Candidate_Insert) continue;
        worst.Offer(i, errors[i]);
        _statuses[i] = Pnt_Without_Information;
    }
    for (const int sample : worst.Items()) _statuses[sample] = Pnt_Candidate_Insert;
    _insertSize = static_cast<int>(worst.Items().size());
    KIVZMDOutput::GetOut() << "Nbre de points \340 ins\351rer: " << _insertSize << '\n';
}
