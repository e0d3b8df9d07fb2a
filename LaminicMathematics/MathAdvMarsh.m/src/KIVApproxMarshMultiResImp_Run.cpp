#include "KIVApproxMarshMultiResImp.h"
#include "KIVMarshAutoSmooth.h"
#include "KIVMathBox.h"
#include "KIVMathReport.h"
#include "KIVechTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double kRatioRefine = 0.39;    // of the radius, from one level to the next
constexpr double kRatioSmoothing = 0.61; // of the radius, from one pass to the next
constexpr double kPercentOutToStop = 0.1;

} // namespace

int KIVApproxMarshMultiResImp::Run() try {
    KIVZMDOutput::GetOut() << " Begin Run" << '\n';
    _result = {};
    _levelFunctions.clear();
    _smoothedValues.clear();
    _indexOfResiduMax = -1;
    if (_progress) _progress->Restart();

    int code = CheckData();
    if (code == 0) {
        SmoothInput(); // when that fails, the targets serve as they are
        code = RunLevel();
    }
    KIVZMDOutput::GetOut() << " End Run" << '\n';
    return code;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

/// The solvers see only some of the data, so they cannot be left to find what is not finite.
int KIVApproxMarshMultiResImp::CheckData() const {
    const long long total = 0LL + _pointCount + _constraintCount;
    if (total == 0 || total > std::numeric_limits<int>::max() || (_pointCount > 0 && (!_points || !_targets)) ||
        !(_radius > 0 && std::isfinite(_radius)))
        return KIV_REPORT_NULL(kiv::kNullInput);
    for (int i = 0; i < _pointCount; ++i)
        if (!_points[i].IsFinite() || !_targets[i].IsFinite()) return KIV_REPORT_NULL(kiv::kNullInput);
    // The levels choose their points by squared distances in these units, down to a share of the cloud's diameter,
    // which is found without squaring. Where its square is not a normal number, those lose their digits or vanish. A
    // radius below the cloud's rounding is no such case: the levels widen it until they keep few enough points.
    const double diameter = KIVMathBox(std::span(_points.get(), _pointCount)).GetExtent().UnsquaredNorm();
    if (diameter > 0 && !(diameter * diameter >= std::numeric_limits<double>::min()))
        return KIV_REPORT("The points are too close together for the squares of their distances", kiv::kNullInput);
    return 0;
}

int KIVApproxMarshMultiResImp::SmoothInput() try {
    if (!(_smoothingDeviation > 0)) return 0;
    KIVechTimer timer;
    timer._Start();
    std::vector<double> values(_pointCount), between(_pointCount);
    const KIVMarshAutoSmooth smoother(_points.get(), _targets.get(), _pointCount, _smoothingDeviation);
    int code = smoother.Run(values.data(), _radiusSmoothing, nullptr);
    code += smoother.Run(between.data(), kRatioSmoothing * _radiusSmoothing, values.data());
    code += smoother.Run(values.data(), kRatioSmoothing * kRatioSmoothing * _radiusSmoothing, between.data());
    if (code == 0) _smoothedValues = std::move(values);
    KIVZMDOutput::GetOut() << "ComputeSmooth Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    return code;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

int KIVApproxMarshMultiResImp::RunLevel() {
    KIVechTimer timer;
    timer._Start();
    if (IsAskedToStop()) return kiv::kInterrupted;
    if (_kernelScale != 1) {
        KIVZMDOutput::GetOut() << " Limitation Maxlevel = " << _maxLevel << " -> " << 1 << '\n';
        _maxLevel = 1;
    }
    const int code = RefineUntilDone();
    KIVZMDOutput::GetOut() << "RunLevel Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    return code == 0 && IsAskedToStop() ? kiv::kInterrupted : code;
}

int KIVApproxMarshMultiResImp::RefineUntilDone() {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    Level level;
    level.radius = _radius;
    for (;; ++level.number) {
        out << '\n' << " Niveau Approximation: " << level.number << " Rayon = " << level.radius << '\n';
        const int previousCount = level.count;
        if (const int code = Select(level)) return code;
        if (const int code = level.count != previousCount ? Solve(level) : 0) return code;

        out << " Taille : " << level.count << " Rayon = " << level.radius << " X " << '\n';
        level.radius *= kRatioRefine;
        out << " RatioRefine : " << kRatioRefine << " => Rayon = " << level.radius << '\n';

        Fit fit;
        if (const int code = Residu(level, fit)) return code;
        const bool isCloseEnough = fit.largestResidual <= _tolAbsolute || fit.percentOut <= kPercentOutToStop;
        if (isCloseEnough || level.count >= _pointCount || level.number >= _maxLevel) return 0;
    }
}

int KIVApproxMarshMultiResImp::Residu(const Level& level, Fit& fit) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    KIVechTimer timer;
    timer._Start();
    if (_constraintCount > 0) out << "Warning calcul residu incomplet !!" << '\n';
    _residuals.assign(_pointCount, 0.0);
    if (_pointCount == 0) return 0;

    int checked = 0, outOfTolerance = 0;
    double sumOfSquares = 0;
    for (int i = 0; i < _pointCount; ++i) {
        if (level.flags[i]) continue;
        KIVMathVector value;
        if (const int code = _result->Evaluate(_points[i], value))
            return KIV_REPORT("The approximation cannot be evaluated at a point", code);
        _residuals[i] = std::abs(value.x + _points[i].x - _targets[i].x);
        sumOfSquares += _residuals[i] * _residuals[i];
        ++checked;
        if (_residuals[i] > _tolAbsolute) ++outOfTolerance;
    }
    _indexOfResiduMax = static_cast<int>(std::max_element(_residuals.begin(), _residuals.end()) - _residuals.begin());
    fit = {_residuals[_indexOfResiduMax], outOfTolerance * 100.0 / _pointCount};

    out << " Metric with " << checked << " checks. " << '\n'
        << " (normalized) Norm l2 Error = " << std::sqrt(sumOfSquares / _pointCount) << '\n'
        << " Nombre de point hors tolerance = " << outOfTolerance << " => " << fit.percentOut << " %" << '\n'
        << " Residu : " << std::sqrt(fit.largestResidual) << '\n' // the root, as readers of this trace expect
        << "Residu Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    return 0;
}
