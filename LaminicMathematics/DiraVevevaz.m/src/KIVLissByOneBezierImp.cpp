/*
 * Holds the samples and settings of a smoothing and passes them to KIVLissSearch, which computes
 * the curve. The setters adjust what the next Run() will use and do not recompute anything. Run()
 * replaces the stored result, from which GetResult() makes arrays for the caller.
 */
#include "KIVLissByOneBezierImp.h"

#include "KIVMathReport.h"
#include "KIVToolkit_Memory.h"

namespace {

constexpr int kMaxErrorMode = 1;

/// Nothing unless the knots are finite and increasing, and their multiplicities positive.
KIVLissKnots ReadKnots(int count, const double* values, const int* mults) {
    if (!values || !mults) return {};
    KIVLissKnots knots;
    for (int k = 0; k < count; ++k) {
        // One bad entry voids the whole list, which SetKnots() takes as a refusal. Values must
        // rise strictly: 0, 0.5, 0.5, 1 is refused, and a repeated knot has to be given through
        // its multiplicity.
        if (!std::isfinite(values[k]) || (k > 0 && values[k] <= values[k - 1]) || mults[k] < 1) return {};
        knots.push_back({values[k], mults[k]});
    }
    return knots;
}

// Lays the poles out one after the other, so 5 poles in dimension 2 give 10 doubles.
std::unique_ptr<double[]> CoordinatesOf(const KIVRpxAppParCurves_MultiCurve& curves, int curve) {
    const int dimension = curves.Dimension(curve);
    auto coordinates = std::make_unique<double[]>(dimension * curves.NbPoles());
    double* next = coordinates.get();
    for (int k = 1; k <= curves.NbPoles(); ++k)
        next = dimension == 3 ? kiv::ToCoordinates(curves.Pole(curve, k), next)
                              : kiv::ToCoordinates(curves.Pole2d(curve, k), next);
    return coordinates;
}

template <class T>
std::unique_ptr<T[]> ArrayOf(const KIVLissKnots& knots, T KIVLissKnot::*field) {
    auto array = std::make_unique<T[]>(knots.size());
    std::ranges::transform(knots, array.get(), field);
    return array;
}

} // namespace

KIVLissByOneBezierImp::KIVLissByOneBezierImp(KIVLissSamples samples, KIVLissSettings settings)
    : _samples(std::move(samples)), _settings(std::move(settings)) {
    // Unusable sets are just signalled here; Run() tests the samples again before fitting.
    if (!_samples.AreSetsValid()) KIV_WARN_NULL();
}

KIVLissByOneBezierImp::~KIVLissByOneBezierImp() {
    KIVToolkit_MemoryReset();
}

void KIVLissByOneBezierImp::Run() {
    // Dropping the old result first keeps a failed run from passing off the previous curve as its
    // own.
    _result.reset();
    const int level = GetZMDLevel(_configuration, "KIVLissByOneBezier::SetSoftwareConfiguration()");
    if (_samples.CanBeFitted())
        _result = KIVLissSearch(_samples, _settings, level >= KIVZMDVersionLevel_ZMDL18SP4HF1).Run();
    if (!_result) KIV_REPORT_NULL(kiv::kNullInput);
}

void KIVLissByOneBezierImp::SetPointRange(int first, int last) {
    _samples.first = first;
    _samples.last = last;
    // The curve itself stays available; GetParameters() falls back on the given parameters, if
    // there are any.
    if (_result) _result->parameters.clear(); // they would no longer suit the caller's buffer
}

// Sets are numbered from 1. Null orders leave the set with those it already has.
void KIVLissByOneBezierImp::SetPointSet(int set, KIVMathSetOfPointsND* points, int* orders) {
    if (set < 1 || set > _samples.NbSets() || !_samples.sets || !_samples.orders) return KIV_WARN_NULL();
    _samples.sets[set - 1] = points;
    if (orders) _samples.orders[set - 1] = orders;
}

void KIVLissByOneBezierImp::SetDegree(int degree, bool isFixed) {
    _settings.degree = degree;
    _settings.isDegreeFixed = isFixed;
}

// Both tolerance setters write the same mode flag, so the later call decides it for 3d and 2d
// alike.
void KIVLissByOneBezierImp::SetTolerance3d(double tolerance, int mode) {
    _settings.tol3d = tolerance;
    _settings.boundsMaxError = mode == kMaxErrorMode;
}

void KIVLissByOneBezierImp::SetTolerance2d(double tolerance, int mode) {
    _settings.tol2d = tolerance;
    _settings.boundsMaxError = mode == kMaxErrorMode;
}

// A point outside the current range is refused without a warning, unlike a bad set. The constraint
// setters store their vector only when this returns true.
bool KIVLissByOneBezierImp::SetOrder(int set, int point, int order) {
    if (point < _samples.first || point > _samples.last) return false;
    if (set < 1 || set > _samples.NbSets() || !_samples.AreSetsValid()) {
        KIV_WARN_NULL();
        return false;
    }
    _samples.Order(set, point) = order;
    return true;
}

void KIVLissByOneBezierImp::SetTangencyConstraint(int set, int point, double tangent[3], double scale) {
    if (!SetOrder(set, point, KIVLissSamples::kWithTangent)) return;
    _samples.tangents.Set(set, point, tangent);
    // The scale matters at the two ends of the range; for an inner point it is ignored.
    if (point == _samples.first) _settings.first.tangentScale = scale;
    if (point == _samples.last) _settings.last.tangentScale = scale;
}

void KIVLissByOneBezierImp::SetCurvatureConstraint(int set, int point, double curvature[3]) {
    if (SetOrder(set, point, KIVLissSamples::kWithCurvature)) _samples.curvatures.Set(set, point, curvature);
}

void KIVLissByOneBezierImp::SetEndTangentScaling(unsigned char first, unsigned char last) {
    _settings.first.isScaledToLeg = first;
    _settings.last.isScaledToLeg = last;
}

void KIVLissByOneBezierImp::StoreKnots(KIVLissKnots knots) {
    // The size has to be read before the list is moved away.
    _settings.nbKnots = static_cast<int>(knots.size());
    _settings.knots = std::move(knots);
}

void KIVLissByOneBezierImp::SetKnots(int count, double* knots, int* mults) {
    // Fewer than three knots leave no inner one, so the request clears the list and the count.
    if (count < 3) return StoreKnots({});
    StoreKnots(ReadKnots(count, knots, mults));
    // By now the former knots are gone: an invalid list leaves none behind.
    if (_settings.knots.empty()) return KIV_WARN_NULL();
    // Explicit knots replace a method chosen earlier.
    _settings.knotMethod.reset();
    if (_settings.refinesKnots && _samples.HasParameters())
        StoreKnots(kiv::FilterCrowdedKnots(_settings.knots, _samples.Parameters()));
}

void KIVLissByOneBezierImp::SetKnotsMethod(int method, int count) {
    if (count < 3) return StoreKnots({});
    _settings.knotMethod = method;
    _settings.nbKnots = count;
}

// The three arrays are allocated with new[] and become the caller's to delete[]. Without a result,
// the numbers are 0 and the pointers null.
void KIVLissByOneBezierImp::GetResult(int set, int& dim, int& degree, int& nbPoles, double*& poles, int& nbKnots,
                                      double*& knots, int*& mults) {
    dim = degree = nbPoles = nbKnots = 0;
    poles = knots = nullptr;
    mults = nullptr;
    if (!_result) return;

    // Smart pointers hold the arrays until all three exist, so a failed allocation leaks none of
    // them and leaves the outputs empty.
    auto ownPoles = CoordinatesOf(_result->poles, set);
    auto ownKnots = ArrayOf(_result->knots, &KIVLissKnot::value);
    auto ownMults = ArrayOf(_result->knots, &KIVLissKnot::mult);
    dim = _result->poles.Dimension(set);
    degree = _result->degree;
    nbPoles = _result->poles.NbPoles();
    nbKnots = static_cast<int>(_result->knots.size());
    poles = ownPoles.release();
    knots = ownKnots.release();
    mults = ownMults.release();
}

// The caller's buffer must have room for the parameters and come from new[], because it is deleted
// and its pointer set to null when there are none to return.
void KIVLissByOneBezierImp::GetParameters(double*& parameters) {
    if (!parameters) return KIV_WARN_NULL();
    if (_result && !_result->parameters.empty()) {
        std::ranges::copy(_result->parameters, parameters);
    } else if (_samples.HasParameters()) {
        const auto given = _samples.Parameters();
        const std::span<double> copy(parameters, std::ranges::copy(given, parameters).out);
        // Given parameters are normalized unless a number of knots has been set; a range whose
        // ends coincide is left as it is.
        if (_settings.nbKnots == 0 && given.front() < given.back()) kiv::Normalize(copy, given.front(), given.back());
    } else {
        delete[] std::exchange(parameters, nullptr);
    }
}

// The single tolerance serves for both 3d and 2d. Running out of memory, even during an immediate
// run, gives null instead of an exception.
KIVLissByOneBezier* KIVCreateLissByOneBezier(const KIVTolerance&, int nb3dSets, int nb2dSets,
                                             KIVMathSetOfPointsND** sets, int first, int last, int** orders,
                                             double* parameters, int degree, double tolerance, int nbIterations,
                                             KIVSkillValue skill) {
    try {
        auto smoother = std::make_unique<KIVLissByOneBezierImp>(
            KIVLissSamples{nb3dSets, nb2dSets, sets, first, last, orders, parameters},
            KIVLissSettings{.degree = degree, .tol3d = tolerance, .tol2d = tolerance, .nbIterations = nbIterations});
        if (skill == kRunAtOnce) smoother->Run();
        return smoother.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Resets the caller's pointer to null, so calling it again does nothing.
void Remove(KIVLissByOneBezier*& smoother) {
    delete std::exchange(smoother, nullptr);
}
