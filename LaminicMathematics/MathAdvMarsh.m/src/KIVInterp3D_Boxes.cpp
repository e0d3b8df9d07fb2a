// Sorts the samples into boxes, and lets the boxes propose changes to the subset.
#include "KIVInterp3D.h"

#include "KIVInterp3DProposal.h"
#include "KIVMarshPixellisation.h"
#include "KIVZMDOutput.h"

namespace {

constexpr short kLocalRefineLevel = 1; // of the argument, not of the engine
constexpr double kHugeResolutions = 1e15;
constexpr double kCrowding = 3.1; // times the mean number of samples in a box
constexpr int kLastCrowdingPhase = 5;
constexpr double kSameSumShare = 1e-5;

// In a perturbation pass.
constexpr double kActiveShare = 0.11; // of the size of the subset
constexpr int kMinActive = 10;
constexpr double kActiveSpacing = 0.05; // of the filter radius
constexpr double kSmallErrorShare = 0.9;

/// The largest of the errors once that many have been left out; at least one always stays.
double LargestWithout(KIVRawColldouble& errors, int leftOut) {
    // With 100 errors and 5 left out this picks index 94, the 95th smallest. nth_element reorders
    // the list, which must not be empty.
    const auto largest = errors.begin() + std::max(errors.Size() - leftOut, 1) - 1;
    std::nth_element(errors.begin(), largest, errors.end());
    return *largest;
}

} // namespace

// Gives each sample that is not excluded to the box of its cell and returns the number of boxes, 0
// meaning that none was built. Without errors the boxes still get their counts and nearest
// samples, but none becomes active for being out of tolerance.
int KIVInterp3D::BuildBoxes(int phase, Boxes& boxes, int& nbInside, double& maxError, double& squareSum,
                            const float* errors, short level, KIVRawColldouble* errorList) {
    boxes.clear();
    nbInside = 0;
    maxError = squareSum = 0;
    if (!HasSamples() || !HasFrame()) return KIV_REPORT_NULL(0);

    const std::vector<bool> excluded = ExcludedFlags();
    KIVInterp3DBoxHashTable table(boxes);
    std::vector<KIVMathPoint> optimalPoints;
    double smallestTolerance = kHugeResolutions * _resolution;
    for (int i = 0; i < _nbSamples; ++i) {
        if (excluded[i]) continue;
        Cell cell;
        GetIndexInBigBox(i, phase, cell.data());
        KIVInterp3DBox* box = ExistsBoxInList(cell, table);
        if (!box) {
            box = table.Insert({.cell = cell, .level = _boxLevel});
            // Computed once per box. optimalPoints grows in step with boxes, so the offset of a
            // box in its vector also finds its optimal point.
            box->ComputeOptimalPoint(_frame.data(), _cuts.data(), optimalPoints.emplace_back());
        }
        box->AddNumberOfPnts();
        // Samples with a negative status still count towards crowding, but only local refinement
        // lets them be chosen for the box.
        if (_statuses[i] >= 0 || level == kLocalRefineLevel) OfferSample(*box, i, optimalPoints[box - boxes.data()]);
        smallestTolerance = std::min<double>(smallestTolerance, _tolerances[i]);
        if (!errors) continue;

        const double error = errors[i];
        if (_statuses[i] != Pnt_Should_Be_Filtered) squareSum += error * error;
        if (errorList) errorList->Append(error);
        maxError = std::max(maxError, error);
        box->maxError = std::max(box->maxError, errors[i]);
        if (error <= _tolerances[i])
            ++nbInside;
        else if (!_perturbationPass && _statuses[i] >= 0)
            box->active = 1;
    }
    // Sorting the boxes breaks the places held by the table and the match with optimalPoints, so
    // it has to come after their last use.
    if (_perturbationPass && !boxes.empty()) ActivateWorstBoxes(boxes, smallestTolerance);
    return static_cast<int>(boxes.size());
}

std::vector<bool> KIVInterp3D::ExcludedFlags() const {
    std::vector<bool> excluded(_nbSamples);
    for (const int sample : _excludedPoints)
        if (0 <= sample && sample < _nbSamples) excluded[sample] = true;
    return excluded;
}

/// Makes the sample the box's nearest if none so far is nearer to its optimal point.
void KIVInterp3D::OfferSample(KIVInterp3DBox& box, int sample, const KIVMathPoint& optimalPoint) const {
    const auto distance = static_cast<float>(optimalPoint.DistanceTo(PositionOf(sample)));
    if (!(distance <= box.bestDistance)) return;
    box.bestDistance = distance;
    box.nearestSample = sample;
    // A nearer sample from outside the subset replaces nearestSample but not subSetSample. When
    // the two differ, ProposeChanges can exchange them.
    if (_statuses[sample] == Pnt_To_Be_Insert || _statuses[sample] == Pnt_To_Be_Keep) box.subSetSample = sample;
}

void KIVInterp3D::ActivateWorstBoxes(Boxes& boxes, double smallestTolerance) const {
    const int nbBoxes = static_cast<int>(boxes.size());
    SortBoxes(nbBoxes, boxes.data());
    // A subset of 200 gives room for 22 boxes, one of 50 the minimum of 10. The cap of nbBoxes - 1
    // leaves at least one box out, so a lone box is not activated here.
    int room = std::min(std::max(static_cast<int>(kActiveShare * GetSubSetSize()), kMinActive), nbBoxes - 1);
    const double spacing = kActiveSpacing * _filterRadius;
    KIVMarshPixellisation activated(spacing, _resolution);
    for (auto box = boxes.begin(); box != boxes.end() && room > 0; ++box) {
        const int sample = box->nearestSample;
        // Skips a box whose sample lies close to one already activated, so the moves spread out
        // rather than gather at one bad spot.
        if (sample >= 0 && _statuses[sample] >= 0 && !activated.ExistePointInPartition(PositionOf(sample), spacing)) {
            activated.AddPointInPartition(PositionOf(sample));
            box->active = 1;
            --room;
        }
        // Relies on SortBoxes putting the largest errors first. Since the test follows the
        // activation, the worst box gets its chance even when its error is small.
        if (box->maxError < kSmallErrorShare * smallestTolerance) break;
    }
}

void KIVInterp3D::ActivateCrowdedBoxes(Boxes& boxes, int phase) const {
    // With 1000 samples in 50 boxes the mean is 20 and the threshold 62. Survey returns before
    // this call when there is no box, which keeps the divisor above zero.
    const double threshold = kCrowding * _nbSamples / static_cast<double>(boxes.size());
    int count = 0;
    for (KIVInterp3DBox& box : boxes) {
        if (box.active || box.GetNumberOfPnts() <= threshold) continue;
        box.active = 1 <= phase && phase <= kLastCrowdingPhase;
        ++count;
    }
    KIVZMDOutput::GetOut() << "Nb New (no wrong) active boxes ( seuil = " << threshold << " ) : " << count << '\n';
}

/// Makes the box's nearest sample a candidate. False when it has none.
bool KIVInterp3D::Propose(const KIVInterp3DBox& box) {
    if (box.nearestSample < 0) return false;
    ProtectedChangeType(Pnt_Candidate_Insert, _statuses[box.nearestSample]);
    return true;
}

/// Returns the cells around which to refine.
std::vector<KIVInterp3D::Cell> KIVInterp3D::ProposeChanges(const Boxes& boxes, const float* errors, short level,
                                                           Proposal& proposal) {
    std::vector<Cell> toRefine;
    for (const KIVInterp3DBox& box : boxes) {
        if (!box.active) continue;
        const int sample = box.subSetSample;
        // An active box without a subset sample asks for its nearest sample. One whose subset
        // sample is within tolerance asks for nothing, even if other samples in it fail.
        if (sample < 0) proposal.toInsert += Propose(box);
        if (sample < 0 || !errors || errors[sample] <= _tolerances[sample]) continue;

        short& status = _statuses[sample];
        if (sample != box.nearestSample) {
            // The newcomer inherits the status, so the size of the subset does not change. Each
            // sample belongs to one box, so exchanges cannot overlap and StartPerturbation can
            // undo them in any order.
            _statuses[box.nearestSample] = std::exchange(status, Pnt_Without_Information);
            proposal.exchanges.emplace_back(sample, box.nearestSample);
        } else if (level >= kLocalRefineLevel) {
            toRefine.push_back(box.cell);
        } else {
            // Being the nearest already, the sample stays and its value is to be moved. The new
            // mark still tells whether it was kept or inserted.
            status = status == Pnt_To_Be_Keep ? Pnt_To_Be_Keep_And_Modified : Pnt_To_Be_Insert_And_Modified;
            ++proposal.toMove;
        }
    }
    return toRefine;
}

/// Activates the boxes that touch the cells, and returns how many candidates that makes.
int KIVInterp3D::RefineAround(const std::vector<Cell>& cells, Boxes& boxes) {
    // A fresh table is needed because ActivateWorstBoxes may have sorted the boxes since
    // BuildBoxes filled its own.
    const KIVInterp3DBoxHashTable table(boxes);
    int count = 0;
    for (const Cell& cell : cells) {
        for (int k = 0; k < 27; ++k) {
            // The base-three digits of k, less one, are the offsets: k = 14 gives (1, 0, 0) and k
            // = 13 the cell itself, which is already active. Cells that hold no box come back as
            // null.
            KIVInterp3DBox* box = table.Locate({cell[0] + k % 3 - 1, cell[1] + k / 3 % 3 - 1, cell[2] + k / 9 - 1});
            if (!box || box->active) continue;
            box->active = 1;
            count += Propose(*box);
        }
    }
    KIVZMDOutput::GetOut() << "--- Local Refine ---" << '\n';
    StatsStatusofPnts();
    return count;
}

KIVInterp3D::Proposal KIVInterp3D::Survey(int phase, const float* errors, double* info, short level) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    UpdateCuttingStep(phase, 0);
    const double nbVoxels = std::ldexp(1.0, _cuts[0] + _cuts[1] + _cuts[2]);
    out << " NbVoxel = " << nbVoxels << " NbBox = " << static_cast<int>(std::min<double>(nbVoxels, _nbSamples)) << '\n';

    Proposal proposal;
    Boxes boxes;
    KIVRawColldouble errorList;
    double maxError = 0, squareSum = 0;
    // When no sample may fail, the list is not gathered and the corrected maximum equals the plain
    // one.
    const bool someMayFail = _percentMin < 100 || _nbPointsToFilter > 0;
    if (BuildBoxes(phase, boxes, proposal.nbInside, maxError, squareSum, errors, level,
                   someMayFail ? &errorList : nullptr) == 0) {
        proposal.nbInside = KIV_REPORT("Erreur pas de boite !!", _nbSamples < 1 ? 0 : -kiv::kNullInput);
        return proposal;
    }
    out << " Number of NonEmptyBoxes = " << boxes.size() << '\n'
        << "Count KO = " << _nbSamples - proposal.nbInside << '\n';

    ActivateCrowdedBoxes(boxes, phase);
    const std::vector<Cell> toRefine = ProposeChanges(boxes, errors, level, proposal);
    StatsStatusofPnts();
    if (level == kLocalRefineLevel) proposal.toInsert += RefineAround(toRefine, boxes);
    _maxErrorAtCurrentStep = errorList.Size() ? LargestWithout(errorList, NbAllowedOut()) : maxError;
    Report(proposal, maxError, squareSum, info);
    return proposal;
}

void KIVInterp3D::Report(const Proposal& proposal, double maxError, double squareSum, double* info) {
    const float percentInside = 100 * float(proposal.nbInside) / float(_nbSamples);
    // With a norm of 2, a square sum of 400 over 100 samples gives 2.
    const double meanError = squareSum == 0 ? 0 : std::pow(squareSum / _nbSamples, 1.0 / GetNorm());
    if (info) {
        // The caller's array must have room for five doubles, filled in this order.
        const double figures[] = {percentInside, meanError, maxError, double(proposal.toInsert),
                                  double(proposal.toMove)};
        std::copy(std::begin(figures), std::end(figures), info);
    }

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (std::abs(squareSum - _jValue) > std::max(kSameSumShare * _jValue, _smallDistance))
        out << "****WARNING**** comparaison des JJ : " << squareSum << " ( " << _jValue << ")\n";
    if (_interpolationMode) _jValue = squareSum;
    out << "Nombre de points utilis\351s: " << GetSubSetSize() << "  % points OK: " << percentInside
        << "  J= " << meanError << "  Erreur max= " << maxError << "  Erreur max Corrige= " << _maxErrorAtCurrentStep
        << '\n';
    out << "NbPointsChanged = " << proposal.exchanges.size() << '\n';
    out << "NbPointsToMove = " << proposal.toMove << '\n';
    out << "NbPointsToInsert = " << proposal.toInsert << '\n';
}

int KIVInterp3D::ComputeStats(int& toInsert, int& toMove, int& changed, int phase, const float* errors, double* info,
                              short level, KIVRawCollint* leaving, KIVRawCollint* entering) {
    // Survey changes statuses, so this is more than a query. The two lists are added to, not
    // cleared; if they start out equally long, the same index in both gives one pair.
    const Proposal proposal = Survey(phase, errors, info, level);
    toInsert = proposal.toInsert;
    toMove = proposal.toMove;
    changed = static_cast<int>(proposal.exchanges.size());
    for (const auto& [old, replacement] : proposal.exchanges) {
        if (leaving) leaving->Append(old);
        if (entering) entering->Append(replacement);
    }
    return proposal.nbInside;
}
