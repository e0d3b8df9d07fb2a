/*
 * Keeps a record of trials, each with an alpha, a ratio, an energy and a count, and picks the best
 * one as they come in. When two point sets are given, GetPointsForAlpha blends them for a trial,
 * and the caller passes the measured result to AddInfo. Until the optimum is valid, trials are
 * compared mainly by ratio; after that, a trial needs a ratio below 1 and no more energy than the
 * optimum. SetParabolic makes the blend uneven from point to point. The destructor writes the
 * history to the trace.
 */
#include "KIVInterpOptimData.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <cmath>

namespace {

constexpr double kMaxExponent = 20;

/// The lower median of the values above the threshold; 0 when there is none.
double MedianAbove(std::vector<double> values, double threshold) {
    // The negated test also removes NaN, which would break the ordering that nth_element needs.
    std::erase_if(values, [&](double value) { return !(value > threshold); });
    if (values.empty()) return 0;
    // For 4 values this is index 1, the second smallest.
    const auto median = values.begin() + (std::ssize(values) - 1) / 2;
    std::nth_element(values.begin(), median, values.end());
    return *median;
}

} // namespace

// The two point sets are not copied, so they must outlive this object.
KIVInterpOptimData::KIVInterpOptimData(int n, double targetRatio, double threshold, const double* points0,
                                       const double* points1)
    : _nbPoints(std::max(n, 0)), _targetRatio(targetRatio), _threshold(threshold), _points0(points0),
      _points1(points1) {
    if (HasBothSets()) _blendedPoints.resize(3 * std::size_t(_nbPoints));
}

KIVInterpOptimData::~KIVInterpOptimData() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " ---- Trace KIVInterpOptimData ----" << '\n';
    for (const Trial& trial : _history)
        out << "ratio = " << trial.alpha << " , " << trial.ratio << "  Nb KO = " << trial.nbKO
            << "  Energy = " << trial.energy << '\n';
    out << " TargetRatio = " << _targetRatio << '\n';
    out << " Min is " << (IsValid() ? " (Valided) " : "") << _optimum.ratio << '\n';
    out << " --------" << '\n';
}

int KIVInterpOptimData::AddInfo(double alpha, double ratio, const double* points, int nbKO, double energy,
                                double delta) {
    const Trial trial{alpha, ratio, energy, delta, nbKO};
    // A trial that was measured badly enters the history, but no comparison.
    const bool finite = std::isfinite(ratio) && std::isfinite(energy);
    // Accept is not called for the first trial or for one that is not finite, so these cannot set
    // _crossed. With both sets, alpha 1 or more cannot win, though it still goes through Accept.
    const bool wins =
        finite && (NbRecords() == 0 || Accept(trial) || _indexSolution == 0) && !(HasBothSets() && alpha >= 1);
    const bool canKeepPoints = !points || _nbPoints > 0;
    if (wins && canKeepPoints) {
        // The caller may hand back the optimised points themselves; assigning a vector from its
        // own range is not allowed. Without points, those kept earlier remain.
        if (points && points != GetOptimizedPoints())
            _optimizedPoints.assign(points, points + 3 * std::size_t(_nbPoints));
        _optimum = trial;
        _indexSolution = NbRecords() + 1;
    }
    _history.Append(trial); // in every case, so that the caller's i-th trial is trial i
    return wins && !canKeepPoints ? KIV_REPORT_NULL(kiv::kNullInput) : 0;
}

/// Whether a trial beats the optimum. Also notes when it crosses the reference ratio.
bool KIVInterpOptimData::Accept(const Trial& trial) {
    // On equal energy the later trial wins.
    if (IsValid()) return trial.ratio < 1 && trial.energy <= _optimum.energy;

    // With a target of 1 and an optimum at 1.8, a trial at 1.5 is nearer (0.5 against 0.8) and
    // wins, unless _checkEnergy is set and it costs more energy.
    const bool nearer = std::abs(trial.ratio - _targetRatio) <= std::abs(_optimum.ratio - _targetRatio);
    const bool cheaper =
        !_crossed && trial.energy < _optimum.energy && trial.ratio < _referenceRatio + _referenceTolerance;
    const bool crosses = trial.ratio < _referenceRatio - _referenceTolerance;
    // Noted even if the trial then loses. As cheaper was computed above, the mark takes effect
    // from the next trial on.
    _crossed |= crosses;
    if (trial.ratio < 1) return true;
    return (nearer || cheaper || crosses) && !(_checkEnergy && trial.energy > _optimum.energy);
}

int KIVInterpOptimData::GetInfo(int i, double& alpha, double& ratio, int& nbKO) const {
    // Trials are numbered from 1, in the order of the calls to AddInfo.
    if (i < 1 || i > NbRecords()) return KIV_REPORT_NULL(kiv::kNullInput);
    alpha = _history[i].alpha;
    ratio = _history[i].ratio;
    nbKO = _history[i].nbKO;
    return 0;
}

int KIVInterpOptimData::SetTargetRatio(double ratio) {
    _targetRatio = ratio;
    return 0;
}

int KIVInterpOptimData::SetRefRatio(double ratio, double tolerance) {
    _referenceRatio = ratio;
    _referenceTolerance = tolerance;
    return 0;
}

int KIVInterpOptimData::SetChkEnergy() {
    _checkEnergy = true;
    return 0;
}

int KIVInterpOptimData::GetPointsForAlpha(double alpha, const double*& points) {
    points = nullptr;
    if (!HasBothSets()) return kiv::kNotSupported;
    if (_blendedPoints.empty()) return KIV_REPORT_NULL(kiv::kNullInput);
    // At the two limits the caller's own arrays are returned, without a copy and without the
    // finite test.
    if (alpha == 0 || alpha == 1) {
        points = alpha == 0 ? _points0 : _points1;
        return 0;
    }
    for (std::size_t j = 0; j < std::size_t(_nbPoints); ++j) {
        // An exponent above 1 delays a point and one below 1 hastens it: at alpha 0.5, an exponent
        // of 2 gives a weight of 0.25.
        const double weight = _exponents.empty() ? alpha : std::pow(alpha, _exponents[j]);
        for (std::size_t k = 3 * j; k < 3 * j + 3; ++k)
            _blendedPoints[k] = (1 - weight) * _points0[k] + weight * _points1[k];
    }
    if (!kiv::AllFinite(_blendedPoints.data(), std::ssize(_blendedPoints))) return KIV_REPORT_NULL(kiv::kNullInput);
    // The buffer is shared between calls, so the next blend overwrites what this pointer shows.
    points = _blendedPoints.data();
    return 0;
}

int KIVInterpOptimData::SetParabolic() {
    if (!HasBothSets()) return KIV_REPORT_NULL(kiv::kNullInput);
    // The exponents are computed once; later calls keep them.
    if (!_exponents.empty()) return 0;
    std::vector<double> displacements(_nbPoints);
    for (std::size_t j = 0; j < displacements.size(); ++j)
        displacements[j] = (KIVMathVector(_points0 + 3 * j) - KIVMathVector(_points1 + 3 * j)).Norm();
    const double median = MedianAbove(displacements, _threshold);
    KIVZMDOutput::GetOut() << " deplacement  median = " << median << '\n';
    // Leaves the exponents empty, which keeps the blend linear, and avoids dividing by zero below.
    if (median == 0) return 0;

    // Exponents lie between 1/20 and 20. With a median of 2, displacements of 0, 2 and 100 give
    // 0.05, 1 and 20, so points that hardly move arrive early and those that move far arrive late.
    for (const double displacement : displacements)
        _exponents.push_back(std::clamp(displacement, median / kMaxExponent, median * kMaxExponent) / median);
    return 0;
}

void KIVInterpOptimData::Dump() const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << " ------ optim data history ---- " << '\n';
    for (int i = 1; i <= NbRecords(); ++i)
        out << " Alpha ( " << i << ")  is " << _history[i].alpha << " ratio = " << _history[i].ratio << '\n';
    out << " Optimal Index = " << _indexSolution << '\n';
}
