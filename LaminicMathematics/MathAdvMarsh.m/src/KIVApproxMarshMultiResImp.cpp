/*
 * Holds the settings and input data of the multi-resolution approximation until Run uses them. The
 * constructor derives defaults from the resolution and the environment, and the setters then
 * replace them one by one. SetData takes ownership of the arrays, and the density sets how many
 * points the first level may keep. A metric and PUM exclude each other, whichever is asked for
 * first.
 */
#include "KIVApproxMarshMultiResImp.h"

#include "KIVMathDebug.h"
#include "KIVMathReport.h"
#include "MarshCodes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr double kDefaultTolerance = 0.001;
constexpr int kWrongLevel = 999;

// Zero, negative and NaN tolerances all fail the comparison and give 0.001.
double ToleranceOrDefault(double tolerance) {
    return tolerance > 0 ? tolerance : kDefaultTolerance;
}

/// An owner for an array from new[]: one of the present owners if it has that array, since it is freed only once.
template <class T>
std::shared_ptr<const T[]> Adopt(const T* array, std::initializer_list<std::shared_ptr<const T[]>> owners) {
    // Passing an array that is already held shares its present owner; a second independent owner
    // would free it again.
    for (const auto& owner : owners)
        if (owner.get() == array) return owner;
    return std::shared_ptr<const T[]>(array);
}

} // namespace

KIVApproxMarshMultiRes* KIVApproxMarshMultiRes::CreateApproxMarshMultiRes(double resolution) try {
    return new KIVApproxMarshMultiResImp(resolution);
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVApproxMarshMultiResImp::KIVApproxMarshMultiResImp(double resolution)
    : _resolution(resolution), _tolAbsolute(ToleranceOrDefault(10 * resolution)),
      _usePUM(KIVGetEnv("KIVImplicit_UsePUM") != nullptr) {
    // This call gives the scale and the budget valid values first, so an unknown density forced by
    // the environment leaves a usable budget in place.
    SetDensityFirstLevel(1);
    const int density = KIVMathDebug::_integerGetEnv("KIVImplicit_ForceDensityFirstLevel");
    if (density > 0) SetDensityFirstLevel(density);
}

int KIVApproxMarshMultiResImp::SetDensityFirstLevel(int density) {
    constexpr std::array kScaleMaxDims = {1.26, 4.1, 9.36, 36.1, 114.2, 361.2, 1142.5};
    constexpr double kPointsPerScaleMaxDim = 2850;

    const bool isKnown = density >= 0 && density < std::ssize(kScaleMaxDims);
    if (isKnown) _scaleMaxDim = kScaleMaxDims[density];
    const char* forced = KIVGetEnv("KIVImplicit_ScaleMaxDim");
    // Text that is not a number reads as 0 and is ignored. A positive value overrides the table.
    if (const double value = forced ? std::strtod(forced, nullptr) : 0; value > 0) _scaleMaxDim = value;
    if (!isKnown) return KIV_REPORT("Wrong Level", kWrongLevel);

    // Density 1 gives 2850 * 4.1 + 0.5, cut to 11685 points. The clamp keeps the conversion to int
    // in range and the budget at one or more, which FixRadius needs as a divisor.
    _NbMaxPntsAtLevel1 = static_cast<int>(
        std::clamp<double>(kPointsPerScaleMaxDim * _scaleMaxDim + 0.5, 1, std::numeric_limits<int>::max()));
    KIVZMDOutput::GetOut() << " SetScaleMaxDim = " << _scaleMaxDim << " => _NbMaxPntsAtLevel1 = " << _NbMaxPntsAtLevel1
                           << '\n';
    return 0;
}

int KIVApproxMarshMultiResImp::SetData(const KIVMathPoint* points, const KIVMathPoint* targets, int n, double radius,
                                       double resolution, const KIVMathStructuralConstraint* constraints,
                                       int nConstraints, int nMandatory) {
    // Without a constraint array the count is taken as zero, and then both points and targets are
    // required.
    const int constraintCount = constraints ? nConstraints : 0;
    if (n < 0 || nConstraints < 0 || ((!points || !targets) && constraintCount == 0))
        return KIV_REPORT_NULL(kiv::kNullInput);

    // The new points wait in a local while _points and _targets still hold the old arrays. The
    // targets can thus be matched against old and new owners alike, even when the caller swaps the
    // two arrays or passes one for both.
    const auto adoptedPoints = Adopt(points, {_points, _targets});
    _targets = Adopt(targets, {_points, _targets, adoptedPoints});
    _points = adoptedPoints;
    _constraints = Adopt(constraints, {_constraints});
    _pointCount = n;
    _constraintCount = constraintCount;
    // With 100 points and 20 constraints, a request for 500 becomes 120. The sum is done in long
    // long so that it cannot overflow.
    _mandatoryCount = static_cast<int>(std::clamp<long long>(nMandatory, 0, 0LL + n + constraintCount));
    if (resolution > 0) _resolution = resolution;
    _radius = std::max(radius, _resolution);
    return 0;
}

int KIVApproxMarshMultiResImp::SetTolAbsolute(double tolerance) {
    _tolAbsolute = ToleranceOrDefault(tolerance);
    return 0;
}

int KIVApproxMarshMultiResImp::SetTolRelative(double tolerance) {
    _tolRelative = tolerance;
    return 0;
}

int KIVApproxMarshMultiResImp::SetInterval(KIVMathInterval& interval) {
    _interval = interval;
    return 0;
}

int KIVApproxMarshMultiResImp::SetCCFactor(double constant) {
    _ccFactor = constant;
    return 1; // on success, unlike its neighbours: callers may test for it
}

void KIVApproxMarshMultiResImp::SetJump(KIVMathMarshFunction* jump) {
    if (jump) _jump = jump;
}

int KIVApproxMarshMultiResImp::SetExternalKernel(KIVMathMarshExternFunction* kernel, double scale) {
    // A kernel can be set once and not replaced. A scale other than 1 makes RunLevel stop after
    // the first level.
    if (_externalKernel) return kiv::kNotSupported;
    _externalKernel = kernel;
    _kernelScale = scale;
    return 0;
}

int KIVApproxMarshMultiResImp::SetMetric(KIVMathMarshMetric* metric) {
    if (_metric) return KIV_REPORT("Metric is yet setted", kiv::kNotSupported);
    _metric = metric;
    if (_usePUM)
        KIVZMDOutput::GetOut() << "KIVApproxMarshMultiResImp::SetMetric"
                               << " WARNING  PUM is desactived! " << '\n';
    // PUM goes off even when the metric is null; UsePUM refuses to turn it on again only while a
    // metric is set.
    _usePUM = false;
    return 0;
}

int KIVApproxMarshMultiResImp::UsePUM(bool use) {
    if (use && _metric) return KIV_REPORT("PUM cannot be used with Metric", kiv::kNotSupported);
    _usePUM = use;
    return 0;
}

int KIVApproxMarshMultiResImp::FreezeScale(const KIVMathPoint& centre, double radius) {
    if (const int code = kiv::CheckFrozenScale(centre, radius)) return code; // which the solvers would refuse
    _frozenCentre = centre;
    _frozenRadius = radius;
    return 0;
}

int KIVApproxMarshMultiResImp::SetProgressBarFunction(unsigned char (*callback)(int, int), double start, double end) {
    constexpr int kTotal = 100;
    // Captures by copy, because the context keeps using it after this method returns. A fraction
    // of 0.256 is reported as 26 of 100, and a null callback gives false.
    const auto report = [=](double fraction) {
        return callback && callback(static_cast<int>(std::lround(kTotal * fraction)), kTotal) != 0;
    };
    _progress = new KIVMathProgressContext(report, start, end);
    return 0;
}
