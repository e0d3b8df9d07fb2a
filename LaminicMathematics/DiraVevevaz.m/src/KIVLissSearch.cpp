/*
 * Searches for a curve that meets the tolerance, first as one Bezier span of rising degree, then
 * as a B-spline with more and more knots. Each fit passes through Take, which decides whether it
 * becomes the result, so the searches only choose degrees and knots and stop on success. The fits
 * share one parameter vector and start from what the previous fit left in it, so each search
 * resets it first. The degree and the refined knots are written back to the caller's settings.
 */
#include "KIVLissSearch.h"

namespace {

constexpr int kMaxFirstDegree = 9;
constexpr int kMinSplineDegree = 3;
// Ends a climb that the caller did not ask for: the fits grow ever dearer, and rounding ruins them well below it.
constexpr int kMaxClimbDegree = 50;

/// Knots as the fits take them.
struct KnotArrays {
    explicit KnotArrays(const KIVLissKnots& knots)
        : values(1, static_cast<int>(knots.size())), mults(1, values.Upper()) {
        std::ranges::transform(knots, values.begin(), &KIVLissKnot::value);
        std::ranges::transform(knots, mults.begin(), &KIVLissKnot::mult);
    }

    // Must be declared before mults, whose initializer reads this array's upper bound.
    KIVTColStd_Array1OfReal values;
    KIVTColStd_Array1OfInteger mults;
};

} // namespace

int KIVLissSearch::DegreeRange::IterationsEach(int nbIterations) const {
    // Shares the iterations among the degrees: 100 over degrees 2 to 6 gives 20 each, and 3 over
    // ten degrees still gives 1 each.
    return nbIterations > 0 ? std::max(nbIterations / (std::abs(high - low) + 1), 1) : 0;
}

KIVLissSearch::KIVLissSearch(const KIVLissSamples& samples, KIVLissSettings& settings, bool hasNewerKnots)
    : _samples(samples), _settings(settings), _filtersKnots(hasNewerKnots || settings.filtersKnots),
      _line(samples.MakeLine()), _couples(new KIVRpxAppParCurves_HArray1OfConstraintCouple(1, 2)),
      _parameters(1, samples.Count()) {
    _couples->SetValue(1, {1, ConstraintCode(samples.first)});
    // The couples use the line's own numbering, so the last sample is Count() and not the caller's
    // point number.
    _couples->SetValue(2, {samples.Count(), ConstraintCode(samples.last)});
}

std::optional<KIVLissResult> KIVLissSearch::Run() {
    SearchBezier();
    if (!_result) FallBackOnChord();
    if (!IsMet() && (_settings.refinesKnots || _settings.nbKnots >= 3)) SearchSplines();
    // The result is moved out, so an object serves for one run.
    return std::move(_result);
}

int KIVLissSearch::ConstraintCode(int point) const {
    const int highest = _settings.usesTangency ? KIVLissSamples::kWithCurvature : KIVLissSamples::kOnCurve;
    // The order of the first set stands for all sets. The code equals the number of conditions at
    // that end: free gives 0, on the curve 1, a tangent 2 and a curvature 3, the last two only
    // with tangency on.
    return std::clamp(_samples.Order(1, point), KIVLissSamples::kFree, highest) + 1;
}

int KIVLissSearch::NbConditions() const {
    return ConstraintCode(_samples.first) + ConstraintCode(_samples.last);
}

KIVLissKnots KIVLissSearch::EndKnots(int degree) const {
    return {{_samples.Parameters().front(), degree + 1}, {_samples.Parameters().back(), degree + 1}};
}

void KIVLissSearch::ResetParameters() {
    std::ranges::copy(_samples.Parameters(), _parameters.Items().begin());
}

bool KIVLissSearch::Take(const KIVRpxAppParCurves_GradientFit& fit, const KIVRpxAppParCurves_MultiCurve& curve,
                         KIVLissKnots knots) {
    const bool has3d = _samples.nb3dSets > 0;
    KIVLissResult result{
        curve, curve.Degree(), std::move(knots), {_parameters.Items().begin(), _parameters.Items().end()}};
    // An unsolved fit keeps kNoError and counts as a miss, yet it can still be stored.
    if (fit.IsSolved()) {
        result.maxError = has3d ? fit.MaxError3d() : fit.MaxError2d();
        result.averageError = fit.AverageError();
        result.meetsTolerance = _settings.boundsMaxError
                                    ? result.maxError <= (has3d ? _settings.tol3d : _settings.tol2d)
                                    : result.averageError <= _settings.tol3d;
    }
    int worst = 1;
    for (int sample = 2; sample <= _samples.Count(); ++sample)
        if (fit.Error(sample) > fit.Error(worst)) worst = sample;
    // Back to the caller's numbers: with first = 11, sample 3 is point 13.
    result.worstPoint = _samples.first - 1 + worst;

    const bool meetsTolerance = result.meetsTolerance;
    // Among misses the latest wins, not the one with the smallest error; once a result meets the
    // tolerance, only another that does can replace it. The flag is copied beforehand because the
    // result is moved from here.
    if (meetsTolerance || !IsMet()) _result = std::move(result);
    return meetsTolerance;
}

// With 4 end conditions and 20 points the cap is 19. A fixed degree 5 is tried alone, a fixed 2 is
// too low and becomes a climb from 3 to 19, and a fixed 30 becomes 4 to 19. A maximum of 6 gives 4
// to 6.
KIVLissSearch::DegreeRange KIVLissSearch::BezierDegrees(bool isFixed) const {
    const int degree = _settings.degree, nbConditions = NbConditions();
    const int cap = std::max(_samples.Count() - 1, nbConditions);
    if (isFixed && degree > 1 && degree > cap) return {nbConditions, cap};
    if (isFixed && degree > 1 && degree < nbConditions) return {nbConditions - 1, std::min(cap, kMaxClimbDegree)};
    if (isFixed) return {degree, degree};
    const int low = degree == 1 ? 1 : std::clamp(nbConditions, 1, kMaxFirstDegree);
    return {std::min(low, cap), std::min(std::max(degree, low), cap)};
}

void KIVLissSearch::SearchBezier() {
    ResetParameters();
    kiv::Normalize(_parameters.Items(), _samples.Parameters().front(), _samples.Parameters().back());

    if (!_settings.searchesDegree) {
        // Without a degree search there is a single fit without iterations, at a degree raised if
        // need be and stored for the splines to use.
        _settings.degree =
            std::max(_settings.degree, BezierDegrees(_settings.isDegreeFixed && _settings.degree > 1).low);
        if (_settings.degree >= NbConditions()) FitBezier(_settings.degree, 0);
        return;
    }
    const DegreeRange degrees = BezierDegrees(_settings.isDegreeFixed);
    // A curve of degree d has d + 1 poles, so below NbConditions() - 1 it could not hold the end
    // conditions. If no degree meets the tolerance, the last one that gave poles stays as the
    // result.
    for (int degree = std::max({degrees.low, NbConditions() - 1, 0}); degree <= degrees.high; ++degree)
        if (FitBezier(degree, degrees.IterationsEach(_settings.nbIterations))) return;
}

bool KIVLissSearch::FitBezier(int degree, int nbIterations) {
    const KIVLissKnots knots = EndKnots(degree);
    const auto scale = [&](const KIVLissSettings::End& end) {
        // The end derivative of a Bezier curve is its first leg times degree over range: degree 3
        // on a range of length 2 gives 1.5.
        return end.isScaledToLeg ? degree / (knots.back().value - knots.front().value) : end.tangentScale;
    };
    const KnotArrays arrays(knots);
    const KIVRpxAppParCurves_BezierGradientFit fit(_line, 1, _samples.Count(), _couples, arrays.values, arrays.mults,
                                                   _parameters, degree, _settings.tol3d, _settings.tol2d, nbIterations,
                                                   scale(_settings.first), scale(_settings.last));
    return fit.Curve().NbPoles() > 0 && Take(fit, fit.Curve(), knots);
}

/// Two points that the curve need only pass through determine no free pole, but their chord is exact.
void KIVLissSearch::FallBackOnChord() {
    const auto isOnlyPassed = [&](const KIVRpxAppParCurves_ConstraintCouple& end) {
        // An end of higher order counts as merely passed when its sample got no tangent, which
        // happens if one of the sets lacks the vector.
        return end.Constraint() == kiv::kPass ||
               (end.Constraint() > kiv::kPass && !_line.Sample(end.PointIndex()).HasTangent());
    };
    if (_samples.Count() != 2 || !std::all_of(_couples->begin(), _couples->end(), isOnlyPassed)) return;
    // Take stores a fit that has poles even when it is unsolved, so there is a result to mark as
    // exact below.
    FitBezier(1, 0);
    _result->maxError = _result->averageError = 0;
    _result->meetsTolerance = true;
}

int KIVLissSearch::SplineDegree() const {
    return std::max(_settings.degree, kMinSplineDegree);
}

void KIVLissSearch::SearchSplines() {
    const std::optional<KIVLissResult> bezier = _result;
    if (_settings.searchesDegree) _settings.degree = SplineDegree();
    if (_settings.nbKnots >= 3) SearchKnotsLinearly();

    if (_settings.refinesKnots && _settings.maxNbSpans > 0) {
        const int maxNbSpans = std::min(_settings.maxNbSpans, _samples.Count());
        // Stops when a fit meets the tolerance, when refining adds no knot, or when the knots
        // outnumber the limit. With a knot method, a limit of 10 and no knots at first, the counts
        // go 3, 5, 9, 17; the round with 17 still runs, but the bisection uses at most 10 spans.
        for (int previous = -1; !IsMet() && previous < _settings.nbKnots && _settings.nbKnots <= maxNbSpans;) {
            // RefineKnots starts from two knots when there are fewer than three, so growth is
            // measured from 2.
            previous = std::max(_settings.nbKnots, 2);
            RefineKnots();
            SearchKnotsByBisection();
        }
    } else if (_settings.refinesKnots && _settings.searchesDegree && !IsMet()) {
        RefineKnots();
        SearchKnotsLinearly();
    }
    // At a given degree, a spline left without interior knots gives way to the Bezier result.
    if (!_settings.searchesDegree && bezier && _result->knots.size() < 3) _result = bezier;
}

void KIVLissSearch::RefineKnots() {
    constexpr int kMinPointsUnderSpanLimit = 3;
    if (_settings.nbKnots < 3) {
        _settings.knots = EndKnots(SplineDegree());
        _settings.nbKnots = 2;
    }
    if (_settings.knotMethod) {
        // Doubles the spans, so 3 knots become 5; the method places them later, in
        // PrepareKnotSearch.
        _settings.nbKnots = 2 * _settings.nbKnots - 1;
        return;
    }
    const KIVLissKnots halved = kiv::InsertMidpoints(CoveringKnots(), SplineDegree());
    _settings.knots = _settings.maxNbSpans > 0
                          ? kiv::FilterKnots(halved, _samples.Parameters(), kMinPointsUnderSpanLimit)
                          : kiv::FilterCrowdedKnots(halved, _samples.Parameters());
    _settings.nbKnots = static_cast<int>(_settings.knots.size());
}

KIVLissKnots KIVLissSearch::CoveringKnots() const {
    const KIVLissKnots& knots = _settings.knots;
    if (knots.empty()) return {};
    // An end condition holds at the end knot, so only a free end may leave knots to spare.
    double start = _samples.Parameters().front(), end = _samples.Parameters().back();
    // For parameters 0 to 10 and knots -1 to 12, a constrained start and a free end give 0 to 12.
    // Knots that fall short, such as 2 to 8, are stretched to 0 to 10 in either case.
    if (ConstraintCode(_samples.first) == kiv::kNoConstraint) start = std::min(start, knots.front().value);
    if (ConstraintCode(_samples.last) == kiv::kNoConstraint) end = std::max(end, knots.back().value);
    return kiv::MoveEndKnots(knots, start, end);
}

std::vector<KIVLissKnot> KIVLissSearch::PrepareKnotSearch() {
    ResetParameters();
    KIVLissKnots knots = CoveringKnots();
    if (_settings.knotMethod)
        knots = kiv::GenerateKnots(*_settings.knotMethod, _settings.nbKnots, knots, _samples, SplineDegree());
    if (_filtersKnots) {
        // With 100 points and at most 10 spans, a span must have more than 10 points; the division
        // is left out for a limit of 1 or none.
        const int share = _settings.maxNbSpans > 1 ? _samples.Count() / _settings.maxNbSpans : 0;
        knots = kiv::FilterKnots(knots, _samples.Parameters(), std::max(share, kiv::kMinPointsPerSpan));
    }
    return knots.size() < 3 ? std::vector<KIVLissKnot>() : kiv::OrderCoarseToFine(knots);
}

void KIVLissSearch::SearchKnotsLinearly() {
    const std::vector<KIVLissKnot> ordered = PrepareKnotSearch();
    const int total = static_cast<int>(ordered.size());
    // More knots are worth trying only as long as all of them would do.
    for (int count = 2; count < total; ++count)
        if (FitWithKnots(ordered, count) || !FitWithKnots(ordered, total)) return;
}

void KIVLissSearch::SearchKnotsByBisection() {
    const std::vector<KIVLissKnot> ordered = PrepareKnotSearch();
    // Leading knots plus the last one make as many spans as there are leading knots, so the span
    // limit applies to the count directly.
    const int most = std::min(static_cast<int>(ordered.size()), _settings.maxNbSpans);
    if (ordered.empty() || !FitWithKnots(ordered, most)) return;
    // With most = 16, count 8 is tried first, then 4 after a success or 12 after a miss, and the
    // step falls from 4 to 2 to 1, which ends the search. Misses on the way do not displace the
    // last success.
    for (int count = most / 2, step = (most + 3) / 4; count >= 1 && count <= most && step >= 2; step = (step + 1) / 2)
        count += FitWithKnots(ordered, count) ? -step : step;
}

bool KIVLissSearch::FitWithKnots(const std::vector<KIVLissKnot>& ordered, int count) {
    KIVLissKnots knots(ordered.begin(), std::min(ordered.begin() + count, ordered.end() - 1));
    std::ranges::sort(knots, {}, &KIVLissKnot::value);
    const int degree = SplineDegree();
    int nbPoles = degree + 1;
    // The last knot is added only afterwards, so after the sort this loop sees just the interior
    // knots. Degree 3 with one simple knot gives 5 poles.
    for (std::size_t k = 1; k < knots.size(); ++k) nbPoles += std::min(knots[k].mult, degree + 1);
    knots.push_back(ordered.back());
    // No pole would be left free to fit the points.
    if (NbConditions() >= nbPoles) return false;

    // Unless the degree is fixed or not searched, each knot set is tried from degree 3 up to the
    // current degree.
    const DegreeRange degrees{_settings.searchesDegree && !_settings.isDegreeFixed ? kMinSplineDegree : degree, degree};
    const int nbIterations = _settings.searchesDegree ? degrees.IterationsEach(_settings.nbIterations) : 0;
    for (int tried = degrees.low; tried <= degrees.high; ++tried)
        if (FitSpline(knots, tried, nbIterations)) return true;
    return false;
}

bool KIVLissSearch::FitSpline(KIVLissKnots knots, int degree, int nbIterations) {
    // A multiplicity of at most degree - 2 keeps two continuous derivatives at a knot; degree 5
    // allows 3. The degree is at least 3 here, so the cap is at least 1.
    for (KIVLissKnot& knot : knots) knot.mult = std::min(knot.mult, degree - 2);
    // Must follow the cap, which lowers the end knots as well.
    knots.front().mult = knots.back().mult = degree + 1;

    // A fit on two knots is a Bezier curve to the caller too: it takes and reports its parameters on [0, 1].
    const bool isBezier = knots.size() == 2;
    const double start = knots.front().value, end = knots.back().value;
    if (isBezier) kiv::Normalize(_parameters.Items(), start, end);
    const KnotArrays arrays(knots);
    const KIVRpxAppParCurves_BSplineGradientFit fit(_line, 1, _samples.Count(), _couples, _parameters, arrays.values,
                                                    arrays.mults, degree, _settings.tol3d, _settings.tol2d,
                                                    nbIterations, 1.0, 1.0);
    // Take copies the parameters, so it must come before they are mapped back below. Unlike a
    // Bezier fit, an unsolved spline is not stored.
    const bool meetsTolerance = fit.IsSolved() && Take(fit, fit.Curve(), std::move(knots));
    if (isBezier)
        for (double& u : _parameters.Items()) u = std::lerp(start, end, u);
    return meetsTolerance;
}
