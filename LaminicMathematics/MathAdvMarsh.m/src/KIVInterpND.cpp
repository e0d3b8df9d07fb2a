#include "KIVInterpND.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <new>
#include <utility>

namespace {

constexpr double kSmallDistanceRatio = 1e-6;
constexpr double kNoThreshold = 1e21;
constexpr double kPulledShare = 0.98; // of the tolerance

/// The status of a subset point that is no longer new or modified; any other status as it is.
short Settled(short status) {
    switch (status) {
    case KIVInterpND::Pnt_Candidate_Insert:
    case KIVInterpND::Pnt_To_Be_Insert_And_Modified: return KIVInterpND::Pnt_To_Be_Insert;
    case KIVInterpND::Pnt_To_Be_Keep_And_Modified: return KIVInterpND::Pnt_To_Be_Keep;
    default: return status;
    }
}

/// Traces the last answer of the client and makes it the code of the run.
int Conclude(int answer) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    switch (answer) {
    case KIVInterpND::kDone: out << "\n\n"; break;
    case KIVInterpND::kPerturb: out << "Il n'y a pas de points \340 rajouter\n"; break;
    case KIVInterpND::kNoProgress: out << "Pb dans le calcul du point milieu\n"; break;
    case KIVInterpND::kNoSetOfPoints: out << "ASetOfPoints est NULL dans Method3(...)\n"; break;
    default: out << "Erreur, result = " << answer << '\n'; return -1;
    }
    return answer;
}

} // namespace

KIVInterpND::KIVInterpND(const KIVTolerance& tolerance)
    : _tolerance(tolerance), _resolution(tolerance.GetResolution()), _smallDistance(kSmallDistanceRatio * _resolution) {
    KIVToleranceError(tolerance);
}

bool KIVInterpND::HasSubSet() const {
    return !_subSet.empty() &&
           std::all_of(_subSet.begin(), _subSet.end(), [this](int i) { return 0 <= i && i < _nbSamples; });
}

bool KIVInterpND::HasComputedValues() const {
    return HasSubSet() && _valueDimension > 0 && _computedValues.size() >= _subSet.size() * _valueDimension;
}

int KIVInterpND::Run() try {
    KIVZMDOutput::GetOut() << "\n/********************** KIVInterpND **************************/\n";
    // The first phase needs the values, and the count must not size the statuses beyond them.
    if (!Covers(_values, _valueDimension)) return KIV_REPORT_NULL(kiv::kNullInput);
    _fixedEnds = 1;
    _subSet = {0, _nbSamples - 1};
    _statuses.assign(_nbSamples, Pnt_Without_Information);
    _statuses.front() = _statuses.back() = Pnt_To_Be_Insert;
    return Conclude(RunPhases());
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVInterpND::RunPhases() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "D\351but de la phase " << 0 << '\n';
    if (const int status = ComputeNewPoints()) return status;
    for (int phase = 1;; ++phase) {
        int answer = TestAndRefine(phase, nullptr, 0, 0);
        if (answer == kPerturb) answer = PerturbationAndRefine(phase);
        if (answer != kNextPhase) return answer;

        out << "\nDebut de la phase " << phase << '\n';
        out << "% points du nouveau sous ensemble: " << float(_subSet.size()) * 100 / float(_nbSamples) << '\n';
        ComputeNewPoints(); // a failure is not fatal: the next test judges the values
    }
}

int KIVInterpND::ComputeNewPoints() {
    if (GetNorm() == 2 && !_fixedEnds) return 0;
    KIVZMDOutput::GetOut() << "R\351solution par la m\351thode de Newton\n";
    return Newton();
}

int KIVInterpND::Test(double& percentInside) {
    percentInside = 0;
    if (_nbSamples < 1) return 0;
    if (!Covers(_tolerances)) return KIV_REPORT_NULL(kiv::kNullInput);
    int nbInside = 0;
    for (int i = 0; i < _nbSamples; ++i) nbInside += _tolerances[i] >= static_cast<float>(EvalError(i));
    percentInside = 100.0 * nbInside / _nbSamples;
    return 0;
}

int KIVInterpND::Perturbation(double threshold) {
    KIVZMDOutput::GetOut() << "La solution va \352tre l\351g\350rement modifi\351e Seuil = " << threshold << '\n';
    if (!Covers(_statuses) || !Covers(_tolerances) || !Covers(_values, _valueDimension) || !HasComputedValues())
        return KIV_REPORT_NULL(kiv::kNullInput);

    int nbMoved = 0;
    for (std::size_t j = 0; j < _subSet.size(); ++j) {
        const int sample = _subSet[j];
        short& status = _statuses[sample];
        if (status != Pnt_To_Be_Insert_And_Modified && status != Pnt_To_Be_Keep_And_Modified) continue;
        double* value = &_computedValues[j * _valueDimension];
        const double* target = TargetOf(sample);
        const double distance = Distance(value, target);
        if (!(distance <= threshold)) continue;
        if (distance > _smallDistance && distance > _tolerances[sample]) {
            const double factor = kPulledShare * _tolerances[sample] / distance;
            for (int c = 0; c < _valueDimension; ++c) value[c] = target[c] + (value[c] - target[c]) * factor;
        }
        status = Settled(status);
        ++nbMoved;
    }
    KIVZMDOutput::GetOut() << "Nbre de points deplaces: " << nbMoved << '\n';
    return 0;
}

int KIVInterpND::PerturbationAndRefine(int phase) {
    const int status = Perturbation(kNoThreshold);
    return status + TestAndRefine(phase, nullptr, 0, 0);
}

int KIVInterpND::InsertPointsInSubSet(int extra) {
    if (!Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    const std::ptrdiff_t room = std::ssize(_subSet) + extra;
    _subSet.clear();
    for (int i = 0; i < _nbSamples && std::ssize(_subSet) < room; ++i) {
        const short status = _statuses[i] = Settled(_statuses[i]);
        if (status == Pnt_Should_Be_Filtered) out << "Insert Pnt_Should_Be_Filtered !!" << '\n';
        if (status == Pnt_To_Be_Insert || status == Pnt_To_Be_Keep || status == Pnt_Should_Be_Filtered)
            _subSet.push_back(i);
    }
    if (_subSet.empty())
        out << "@@@@@@@@@@ Erreur dans la constitution de _SubSet\n";
    else if (std::ssize(_subSet) < room)
        out << "Modification de _SubSet -> Pas assez de points \340 rajouter\n";
    _computedValues.clear();
    _savedComputedValues.clear();
    return 0;
}

int KIVInterpND::InitSubSetFlag() {
    if (!Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVZMDOutput::GetOut() << "KIVInterpND::InitSubSetFlag() Ne fait Rien!!" << '\n';
    return 0;
}

int KIVInterpND::BackUpNewPoints() {
    _savedSubSetSize = -1;
    if (!HasComputedValues() || !Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    _savedComputedValues = _computedValues;
    _savedStatuses = _statuses;
    _savedSubSet = _subSet;
    _savedSubSetSize = GetSubSetSize();
    return 0;
}

int KIVInterpND::RestoreNewPoints(unsigned char pointsOnly) {
    if (_savedSubSetSize != GetSubSetSize()) return KIV_REPORT("Echec de RestoreNewPoints", kiv::kNotSupported);
    if (!HasComputedValues() || !Covers(_statuses) || _savedComputedValues.empty())
        return KIV_REPORT_NULL(kiv::kNullInput);
    _computedValues = std::exchange(_savedComputedValues, {});
    if (!pointsOnly) {
        _statuses = _savedStatuses;
        _subSet = _savedSubSet;
    }
    return 0;
}

int KIVInterpND::AllocComputedPoints(int n) {
    _computedValues.clear();
    if (n < 1) return KIV_REPORT("NSA ?", kiv::kFailure);
    if (_valueDimension < 1) return KIV_REPORT_NULL(kiv::kNullInput);
    _computedValues.resize(static_cast<std::size_t>(n) * _valueDimension);
    return 0;
}

void KIVInterpND::ProtectedChangeType(short newType, short& status) const {
    if (status != Pnt_Warning_And_Be_Filtered && status != Pnt_Warning) status = newType;
}

int KIVInterpND::StatsStatusofPnts() const {
    if (!Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    static constexpr std::pair<short, std::string_view> kLabels[] = {
        {Pnt_Warning_And_Be_Filtered, "Nb_Warning_And_Be_Filtered :"},
        {Pnt_Warning, "Nb_Warning :"},
        {Pnt_Should_Be_Filtered, "Nb_Should_Be_Filtered : "},
        {Pnt_Is_Difficult, "Nb_Is_Difficult: "},
        {Pnt_Without_Information, "Nb_Without_Information : "},
        {Pnt_To_Be_Insert, "Nb_To_Be_Insert: "},
        {Pnt_Candidate_Insert, "Nb_Candidate_Insert : "},
        {Pnt_To_Be_Insert_And_Modified, "Nb_To_Be_Insert_And_Modified: "},
        {Pnt_To_Be_Keep, "Nb_To_Be_Keep : "},
        {Pnt_To_Be_Keep_And_Modified, "Nb_To_Be_Keep_And_Modified: "}};
    const auto countOf = [this](short status) {
        return std::count(_statuses.begin(), _statuses.begin() + _nbSamples, status);
    };

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "===============  Histo Status ===================" << '\n';
    std::ptrdiff_t others = _nbSamples;
    for (const auto& [status, label] : kLabels) {
        const std::ptrdiff_t count = countOf(status);
        if (count) out << label << count << '\n';
        others -= count;
    }
    if (others) out << "####  Nb_Others: " << others << '\n';
    out << "===============  Fin Stats ===================" << '\n';
    if (countOf(Pnt_Warning_And_Be_Filtered) != _nbPointsToFilter)
        out << " @@@@@@@@  ECRASEMENT des PntsToBeFiltered @@@@@@" << '\n';
    return 0;
}

double KIVInterpND::Distance(const double* a, const double* b) const {
    if (!a || !b) return -1;
    double sum = 0;
    for (int c = 0; c < _valueDimension; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(sum);
}

double KIVInterpND::Norme(const double* v, int n) {
    return v ? std::sqrt(kiv::Dot(v, v, n)) : -1;
}

void KIVInterpND::Normalize(double* v) {
    const double squareNorm = v ? kiv::Dot(v, v, 3) : 0;
    if (squareNorm == 0) return;
    for (int c = 0; c < 3; ++c) v[c] /= squareNorm;
}
