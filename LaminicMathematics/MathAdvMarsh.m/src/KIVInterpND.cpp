/*
 * Fits values at a growing subset of the samples, phase by phase: it starts from the two end
 * samples, solves for the values at the subset points, and lets TestAndRefine decide whether to
 * perturb, go on or stop. The statuses say which samples belong to the subset, and
 * InsertPointsInSubSet rebuilds the subset from them. The computed values lie in subset order,
 * _valueDimension numbers per point, so they lose their meaning when the subset changes and have
 * to be solved for again. Operations that run out of memory return a code and raise a flag, from
 * which Run knows to give back the state it had kept.
 */
#include "KIVInterpND.h"

#include "KIVMathReport.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <new>
#include <utility>

namespace {

constexpr double kSmallDistanceRatio = 1e-6;
// Perturbation compares distances with this, so in practice each finite distance passes.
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
    // A failure of the first ComputeNewPoints comes through here as well. Its code is seen in the
    // trace, while the caller of Run gets -1 for whatever is not one of the answers above.
    default: out << "Erreur, result = " << answer << '\n'; return -1;
    }
    return answer;
}

} // namespace

// Members are initialised in the order of their declaration, so _resolution has to be declared
// before _smallDistance, which is computed from it.
KIVInterpND::KIVInterpND(const KIVTolerance& tolerance)
    : _tolerance(tolerance), _resolution(tolerance.GetResolution()), _smallDistance(kSmallDistanceRatio * _resolution) {
    KIVToleranceError(tolerance);
}

// Methods that index per-sample arrays with subset entries rely on this range check.
bool KIVInterpND::HasSubSet() const {
    return !_subSet.empty() &&
           std::all_of(_subSet.begin(), _subSet.end(), [this](int i) { return 0 <= i && i < _nbSamples; });
}

// The dimension is tested before the product because a negative int would turn into a huge
// unsigned number. Surplus values are accepted.
bool KIVInterpND::HasComputedValues() const {
    return HasSubSet() && _valueDimension > 0 && _computedValues.size() >= _subSet.size() * _valueDimension;
}

/// What the engine keeps, so that a call that runs out of memory can give it back.
struct KIVInterpND::Kept {
    // These copies allocate and can throw, so they have to be made before the engine is changed.
    explicit Kept(const KIVInterpND& engine)
        : statuses(engine._statuses), subSet(engine._subSet), computedValues(engine._computedValues),
          savedStatuses(engine._savedStatuses), savedSubSet(engine._savedSubSet),
          savedComputedValues(engine._savedComputedValues), savedSubSetSize(engine._savedSubSetSize),
          fixedEnds(engine._fixedEnds), halfExponent(engine._halfExponent) {}

    // Moves the vectors instead of copying them, so it needs no memory at the moment when there is
    // none. It empties this object and therefore serves once.
    void GiveBack(KIVInterpND& engine) noexcept {
        engine._statuses = std::move(statuses);
        engine._subSet = std::move(subSet);
        engine._computedValues = std::move(computedValues);
        engine._savedStatuses = std::move(savedStatuses);
        engine._savedSubSet = std::move(savedSubSet);
        engine._savedComputedValues = std::move(savedComputedValues);
        engine._savedSubSetSize = savedSubSetSize;
        engine._fixedEnds = fixedEnds;
        engine._halfExponent = halfExponent;
    }

    std::vector<short> statuses;
    std::vector<int> subSet;
    std::vector<double> computedValues;
    std::vector<short> savedStatuses;
    std::vector<int> savedSubSet;
    std::vector<double> savedComputedValues;
    int savedSubSetSize;
    short fixedEnds;
    int halfExponent;
};

// The code is the same as for missing input; the flag is what tells the two apart. Run clears it
// at its start, and RunPhases looks at it after each operation.
int KIVInterpND::OutOfMemory() {
    _memoryRanOut = true;
    return KIV_REPORT_NULL(kiv::kNullInput);
}

void KIVInterpND::ThrowIfMemoryRanOut() const {
    if (_memoryRanOut) throw std::bad_alloc();
}

int KIVInterpND::Run() try {
    KIVZMDOutput::GetOut() << "\n/********************** KIVInterpND **************************/\n";
    // The first phase needs the values, and the count must not size the statuses beyond them.
    if (!Covers(_values, _valueDimension)) return KIV_REPORT_NULL(kiv::kNullInput);
    // Stands outside the inner try: if the copy itself fails, the outer handler answers and there
    // is nothing to give back.
    Kept before(*this);
    _memoryRanOut = false;
    try {
        _fixedEnds = 1;
        _subSet = {0, _nbSamples - 1};
        _statuses.assign(_nbSamples, Pnt_Without_Information);
        // The ends need a status that agrees with the subset, since InsertPointsInSubSet looks at
        // the statuses and not at the old entries.
        _statuses.front() = _statuses.back() = Pnt_To_Be_Insert;
        return Conclude(RunPhases());
    } catch (const std::bad_alloc&) {
        before.GiveBack(*this);
        return _memoryRanOut ? kiv::kNullInput : OutOfMemory(); // reported once, where it ran out
    }
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

// An operation of the engine that ran out of memory, called here or by the client, ends the run as if it had thrown.
int KIVInterpND::RunPhases() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "D\351but de la phase " << 0 << '\n';
    // Unlike in the later phases, a failure here ends the run, before there is anything to refine.
    const int status = ComputeNewPoints();
    ThrowIfMemoryRanOut();
    if (status) return status;
    // The loop has no limit of its own: it goes on for as long as the answer is kNextPhase.
    for (int phase = 1;; ++phase) {
        int answer = TestAndRefine(phase, nullptr, 0, 0);
        ThrowIfMemoryRanOut();
        // One perturbation per phase: if the refinement after it answers kPerturb again, that
        // answer ends the run.
        if (answer == kPerturb) answer = PerturbationAndRefine(phase);
        ThrowIfMemoryRanOut();
        if (answer != kNextPhase) return answer;

        out << "\nDebut de la phase " << phase << '\n';
        out << "% points du nouveau sous ensemble: " << float(_subSet.size()) * 100 / float(_nbSamples) << '\n';
        ComputeNewPoints(); // no failure but memory's is fatal: the next test judges the values
        ThrowIfMemoryRanOut();
    }
}

int KIVInterpND::ComputeNewPoints() try {
    // Under the L2 norm with free ends nothing is solved here, and the computed values stay as
    // they are.
    if (GetNorm() == 2 && !_fixedEnds) return 0;
    KIVZMDOutput::GetOut() << "R\351solution par la m\351thode de Newton\n";
    return Newton();
} catch (const std::bad_alloc&) {
    return OutOfMemory(); // in the trace
}

int KIVInterpND::Test(double& percentInside) {
    percentInside = 0;
    if (_nbSamples < 1) return 0;
    if (!Covers(_tolerances)) return KIV_REPORT_NULL(kiv::kNullInput);
    int nbInside = 0;
    // An error equal to the tolerance is inside, and a NaN error is outside because the comparison
    // fails. Three samples inside out of four give 75.
    for (int i = 0; i < _nbSamples; ++i) nbInside += _tolerances[i] >= static_cast<float>(EvalError(i));
    percentInside = 100.0 * nbInside / _nbSamples;
    return 0;
}

int KIVInterpND::Perturbation(double threshold) {
    KIVZMDOutput::GetOut() << "La solution va \352tre l\351g\350rement modifi\351e Seuil = " << threshold << '\n';
    // HasComputedValues also checks the subset entries, which index the statuses and tolerances
    // below.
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
        // Written as a negation so that a NaN distance is skipped too.
        if (!(distance <= threshold)) continue;
        if (distance > _smallDistance && distance > _tolerances[sample]) {
            // Scales the gap to the target down to just inside the tolerance. With a tolerance of
            // 0.1 and a distance of 0.5, the factor is 0.98 * 0.1 / 0.5 = 0.196 and the new
            // distance is 0.098.
            const double factor = kPulledShare * _tolerances[sample] / distance;
            for (int c = 0; c < _valueDimension; ++c) value[c] = target[c] + (value[c] - target[c]) * factor;
        }
        // A point that was within its tolerance already keeps its value, but it is settled and
        // counted as well.
        status = Settled(status);
        ++nbMoved;
    }
    KIVZMDOutput::GetOut() << "Nbre de points deplaces: " << nbMoved << '\n';
    return 0;
}

int KIVInterpND::PerturbationAndRefine(int phase) {
    // The refinement that follows sees the pulled values and the settled statuses.
    const int status = Perturbation(kNoThreshold);
    return status + TestAndRefine(phase, nullptr, 0, 0);
}

int KIVInterpND::InsertPointsInSubSet(int extra) try {
    if (!Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    // The size to reach, not the number to add: 2 points and an extra of 3 allow 5 in all.
    const std::ptrdiff_t room = std::ssize(_subSet) + extra;
    std::vector<int> subSet;
    int nbScanned = 0;
    // Scanning in sample order gives a subset in ascending order without duplicates. It stops once
    // the room is filled, so samples further on wait with their statuses unchanged.
    for (; nbScanned < _nbSamples && std::ssize(subSet) < room; ++nbScanned) {
        // Settles a copy: the stored statuses must stay as they are until push_back can no longer
        // fail.
        const short status = Settled(_statuses[nbScanned]);
        if (status == Pnt_Should_Be_Filtered) out << "Insert Pnt_Should_Be_Filtered !!" << '\n';
        if (status == Pnt_To_Be_Insert || status == Pnt_To_Be_Keep || status == Pnt_Should_Be_Filtered)
            subSet.push_back(nbScanned);
    }
    if (subSet.empty())
        out << "@@@@@@@@@@ Erreur dans la constitution de _SubSet\n";
    else if (std::ssize(subSet) < room)
        out << "Modification de _SubSet -> Pas assez de points \340 rajouter\n";

    // Nothing from here on allocates.
    for (int i = 0; i < nbScanned; ++i) _statuses[i] = Settled(_statuses[i]);
    _subSet = std::move(subSet);
    // Both sets of values belong to the subset just replaced. Clearing the saved ones makes
    // RestoreNewPoints refuse them.
    _computedValues.clear();
    _savedComputedValues.clear();
    return 0;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

int KIVInterpND::InitSubSetFlag() {
    if (!Covers(_statuses)) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVZMDOutput::GetOut() << "KIVInterpND::InitSubSetFlag() Ne fait Rien!!" << '\n';
    return 0;
}

int KIVInterpND::BackUpNewPoints() try {
    if (!HasComputedValues() || !Covers(_statuses)) {
        // Matches no subset size, so a later RestoreNewPoints fails instead of bringing back an
        // older backup.
        _savedSubSetSize = -1;
        return KIV_REPORT_NULL(kiv::kNullInput);
    }
    // All copies are made before any member is touched; if one fails, the previous backup is still
    // complete.
    std::vector<double> computedValues = _computedValues;
    std::vector<short> statuses = _statuses;
    std::vector<int> subSet = _subSet;
    _savedComputedValues = std::move(computedValues);
    _savedStatuses = std::move(statuses);
    _savedSubSet = std::move(subSet);
    _savedSubSetSize = GetSubSetSize();
    return 0;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

int KIVInterpND::RestoreNewPoints(unsigned char pointsOnly) try {
    // A backup fits only a subset of the same size, because with pointsOnly the current subset and
    // statuses stay and the values are read against them.
    if (_savedSubSetSize != GetSubSetSize()) return KIV_REPORT("Echec de RestoreNewPoints", kiv::kNotSupported);
    if (!HasComputedValues() || !Covers(_statuses) || _savedComputedValues.empty())
        return KIV_REPORT_NULL(kiv::kNullInput);
    std::vector<short> statuses;
    std::vector<int> subSet;
    if (!pointsOnly) {
        statuses = _savedStatuses;
        subSet = _savedSubSet;
    }
    // Takes the saved values away, so a backup serves once; a second call stops at the test for
    // empty values above.
    _computedValues = std::exchange(_savedComputedValues, {});
    if (!pointsOnly) {
        _statuses = std::move(statuses);
        _subSet = std::move(subSet);
    }
    return 0;
} catch (const std::bad_alloc&) {
    return OutOfMemory();
}

// For callers that expect a code. Newton calls AllocateComputedValues itself, because it needs the
// exception to put the earlier values back.
int KIVInterpND::AllocComputedPoints(int n) try { return AllocateComputedValues(n); } catch (const std::bad_alloc&) {
    return OutOfMemory();
}

// Keeps the earlier values until the new ones are there.
int KIVInterpND::AllocateComputedValues(int n) {
    if (n < 1 || _valueDimension < 1) {
        _computedValues.clear();
        return n < 1 ? KIV_REPORT("NSA ?", kiv::kFailure) : KIV_REPORT_NULL(kiv::kNullInput);
    }
    // Widened before the product, which could overflow an int.
    const std::size_t size = static_cast<std::size_t>(n) * _valueDimension;
    // Within the capacity, assign does not allocate and cannot throw. Otherwise the new vector is
    // complete before it replaces the old one.
    if (_computedValues.capacity() >= size)
        _computedValues.assign(size, 0.0);
    else
        _computedValues = std::vector<double>(size);
    return 0;
}

void KIVInterpND::ProtectedChangeType(short newType, short& status) const {
    // The two warning statuses stick: a sample that has one keeps it whatever type is asked for.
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
        // Counts the first _nbSamples entries, in case the vector is longer.
        return std::count(_statuses.begin(), _statuses.begin() + _nbSamples, status);
    };

    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "===============  Histo Status ===================" << '\n';
    // Starts from all samples and loses each labelled count, so what remains has a status outside
    // the table.
    std::ptrdiff_t others = _nbSamples;
    for (const auto& [status, label] : kLabels) {
        const std::ptrdiff_t count = countOf(status);
        if (count) out << label << count << '\n';
        others -= count;
    }
    if (others) out << "####  Nb_Others: " << others << '\n';
    out << "===============  Fin Stats ===================" << '\n';
    // The number of samples to filter is kept apart from the statuses; a difference means that
    // some of these statuses were overwritten or added.
    if (countOf(Pnt_Warning_And_Be_Filtered) != _nbPointsToFilter)
        out << " @@@@@@@@  ECRASEMENT des PntsToBeFiltered @@@@@@" << '\n';
    return 0;
}

double KIVInterpND::Distance(const double* a, const double* b) const {
    // No real distance is negative, so -1 marks a missing argument.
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
