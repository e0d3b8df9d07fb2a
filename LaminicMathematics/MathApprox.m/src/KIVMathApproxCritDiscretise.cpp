/*
 * Checks a patch against a cloud of target points, each with its own tolerance, and finds where
 * the patch is worst. AddPoint fills the cloud; IsSatisfied asks PointsInside for those near the
 * patch, measures each distance, and records the largest error and the largest ratio of error to
 * tolerance. With both weight distributions present and kCutThroughPatch set, it also gives them
 * the squared ratios as weights. The places sorted by U are built on first use and dropped
 * whenever the cloud changes.
 */
#include "KIVMathApproxCritDiscretise.h"

#include "KIVMathApproxOperators.h"
#include "KIVMathApproxTypes.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kTestedOrder = 0;

/// As KIVMathPoint::DistanceTo, but a distance whose square would underflow or overflow keeps its size.
double Distance(const KIVMathPoint& a, const KIVMathPoint& b) {
    const KIVMathVector gap = a - b;
    const double square = gap.SquareNorm();
    // A gap of 1e-200 squares to 0, which is not normal, so the slower norm is used; coinciding
    // points take that path too.
    return std::isnormal(square) ? std::sqrt(square) : gap.UnsquaredNorm();
}

double DistanceToPatch(const KIVDiscrPoint& point, const double U[2], const double V[2],
                       KIVMathFunctionXY* const* functions) {
    const KIVMathPoint2D& uv = point.GetValue2d();
    // Maps the patch to [-1, 1], where the functions are defined: with U = [2, 6], x = 5 gives s =
    // (10 - 6 - 2) / 4 = 0.5. The widths must not be zero, which IsSatisfied ensures beforehand.
    const double s = (2 * uv.x - U[1] - U[0]) / (U[1] - U[0]), t = (2 * uv.y - V[1] - V[0]) / (V[1] - V[0]);
    const double distance =
        Distance(point.GetValue3d(), {functions[0]->Eval(s, t), functions[1]->Eval(s, t), functions[2]->Eval(s, t)});
    // std::max and the test on ratios would both pass over a NaN; as infinity it becomes the worst
    // error.
    return std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance;
}

} // namespace

int KIVMathApproxCritDiscretise::SetCheckMode(int mode) {
    _checkMode = mode;
    return 0;
}

int KIVMathApproxCritDiscretise::SetCutMode(int mode) {
    _cutMode = mode;
    return 0;
}

void KIVMathApproxCritDiscretise::AddPoint(const KIVMathPoint2D& uv, const KIVMathPoint& xyz, int order,
                                           const double& tolerance) {
    // ResetPoints keeps the slots, so the array grows only once they are all in use again. Points
    // are numbered from 1.
    if (_nbPoints == _points.Size()) _points.Append({});
    _points[++_nbPoints] = KIVDiscrPoint(uv, xyz, order, tolerance);
    _placesByU.clear();
}

int KIVMathApproxCritDiscretise::ResetPoints() {
    _nbPoints = _counterA = _counterB = 0;
    _placesByU.clear();
    return 0;
}

int KIVMathApproxCritDiscretise::GetPoint(KIVMathPoint& xyz, double& tolerance, int i) {
    xyz = _points[i].GetValue3d();
    tolerance = _points[i].GetTolerance();
    return 0;
}

bool KIVMathApproxCritDiscretise::IsSatisfied(int, const double U[2], const double V[2], KIVMathFunctionXY** functions,
                                              double margin, double* worstU, double* worstV) {
    if (!functions || !functions[0] || !functions[1] || !functions[2] || !U || !V) return true;
    // A patch this narrow is accepted without a test. As for null input, the errors of the
    // previous call and the worst place are then left unwritten.
    if (U[1] - U[0] < _tolerance.GetEpsilon() || V[1] - V[0] < _tolerance.GetEpsilon()) return true;

    const bool isWeighting = _weightsU && _weightsV && _cutMode == kCutThroughPatch;
    if (isWeighting) {
        _weightsU->ResetWeights();
        _weightsV->ResetWeights();
    }
    _maxError = _maxErrorRatio = 0;
    // The middle of the patch is the answer when no point has a ratio above zero.
    KIVMathPoint2D worst((U[0] + U[1]) / 2, (V[0] + V[1]) / 2);
    bool isSatisfied = true;
    for (const int i : PointsInside(U, V, margin)) {
        const KIVDiscrPoint& point = _points[i];
        const double distance = DistanceToPatch(point, U, V, functions);
        // The comparison is strict, so a point with tolerance 0 fails even at distance 0; it is
        // then left out of the ratios, which would divide by zero.
        isSatisfied = isSatisfied && distance < point.GetTolerance();
        _maxError = std::max(_maxError, distance);
        if (!(point.GetTolerance() > 0)) continue;

        const double ratio = distance / point.GetTolerance();
        if (ratio > _maxErrorRatio) {
            _maxErrorRatio = ratio;
            worst = point.GetValue2d();
        }
        if (isWeighting) {
            _weightsU->AddWeight(point.GetValue2d().x, ratio * ratio);
            _weightsV->AddWeight(point.GetValue2d().y, ratio * ratio);
        }
    }
    if (isWeighting) SetWeightThresholds();
    if (worstU) *worstU = worst.x;
    if (worstV) *worstV = worst.y;
    return isSatisfied;
}

void KIVMathApproxCritDiscretise::SortPlaces() {
    for (int i = 1; i <= _nbPoints; ++i)
        if (_points[i].GetOrder() == kTestedOrder && _points[i].GetValue2d().IsFinite())
            _placesByU.push_back({_points[i].GetValue2d(), i});
    std::ranges::sort(_placesByU, [](const Place& a, const Place& b) { return a.uv.x < b.uv.x; });
}

/// In the order in which they were added.
std::vector<int> KIVMathApproxCritDiscretise::PointsInside(const double U[2], const double V[2], double margin) {
    if (_placesByU.empty()) SortPlaces();
    const double marginU = (U[1] - U[0]) * margin, marginV = (V[1] - V[0]) * margin;
    std::vector<int> inside;
    // The margin is a share of the width: for U = [0, 10] and 0.1, points from -1 to 11 count. The
    // search relies on the order by U, hence SortPlaces leaves out places that are not finite.
    auto place = std::ranges::partition_point(_placesByU, [&](const Place& p) { return p.uv.x + marginU < U[0]; });
    for (; place != _placesByU.end() && place->uv.x - marginU <= U[1]; ++place)
        if (V[0] <= place->uv.y + marginV && place->uv.y - marginV <= V[1]) inside.push_back(place->point);
    // Of equal ratios the first one met wins, so the order by U must not decide which point is the
    // worst.
    std::ranges::sort(inside);
    return inside;
}

void KIVMathApproxCritDiscretise::SetWeightThresholds() {
    const double threshold = std::max(10 * _tolerance.GetResolution(), _weightsU->GetMaxWeight() / 10);
    _weightsU->SetWeightThreshold(threshold);
    _weightsV->SetWeightThreshold(threshold);
}

KIVMathApproxCritDiscretise* CreateCritDiscretise(const KIVTolerance& tolerance,
                                                  KIVMathApproxCuttingByWeightDistribution* u,
                                                  KIVMathApproxCuttingByWeightDistribution* v) {
    return kiv::CreateOrNull<KIVMathApproxCritDiscretise>(tolerance, u, v);
}
