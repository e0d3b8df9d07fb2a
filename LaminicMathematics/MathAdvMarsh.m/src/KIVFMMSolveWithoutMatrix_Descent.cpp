#include "KIVFMMSolveWithoutMatrix.h"
#include "KIVSurfAlgebraMethods.h"
#include "KIVZMDOutput.h"
#include "KIVechTimer.h"
#include "MarshCodes.h"

#include <algorithm>

namespace {

constexpr double kAttemptPercentage = 20;

constexpr double kMinCurvature = 1e-15; // of <p, A p>: below it the step breaks down
constexpr double kMinCoupling = 1e-10;  // of <z, A p>: below it the preconditioner brings nothing new
constexpr int kMaxBreakdowns = 4;

// Ratios of the residual's root mean square to the previous one.
constexpr double kGrowth = 1.1;
constexpr double kToleratedGrowth = 1.01;
constexpr double kSlowDecrease = 0.99;
constexpr int kMaxGrowths = 7;
constexpr int kMinSlowSteps = 2;

constexpr double kStepBackShare = 0.61;
constexpr int kMaxFurtherStepsBack = 4;

// A remedy is used again only after more than this many iterations.
constexpr int kSwitchPause = 3;
constexpr int kRestartPause = 3;
constexpr int kPlainPause = 10;
constexpr int kPeriodicRestartPause = 6;
constexpr int kRestartPeriod = 21;
constexpr int kLongAgo = -100;

double Mean(const std::vector<double>& a, const std::vector<double>& b) {
    double mean = 0;
    KIVSurfAlgebraMethods::VectorDotProductNormalised(a.data(), b.data(), static_cast<int>(a.size()), mean);
    return mean;
}

} // namespace

/// The iterations of one attempt, and their safeguards against inexact products.
class KIVFMMSolveWithoutMatrix::Descent {
public:
    Descent(KIVFMMSolveWithoutMatrix& solver, double* x)
        : _solver(solver), _n(solver._dimension), _x(x), _r(solver._residual), _w(_n), _z(_n), _p(_n), _q(_n) {}

    /// Ends at convergence, a fatal stop or the limit; returns only the failures of products and interruptions.
    int Run(int maxIterations) {
        const double share = std::min(kAttemptPercentage, kFullPercentage - _solver._percentage);
        if (const int code = _solver.ComputeResidual(_x)) return code;
        _converged = _solver.CheckResidual(_previousRms);
        while (_k <= maxIterations && !_converged && !_fatal) {
            int code = Iterate();
            if (code == 0) code = _solver.AddProgress(share / maxIterations);
            ++_k;
            if (code != 0) return code;
        }
        return 0;
    }

    /// The number of the iteration that would come next, from 1.
    int GetIteration() const { return _k; }

private:
    int Iterate() {
        KIVZMDOutput::GetOut() << " Iteration " << _k << '\n';
        if (const int code = _solver.PreparePreCond()) return code;
        ChooseDirection();
        if (const int code = _solver.ApplyMatrix(_p.data(), _q.data())) return code;
        const double step = Descend();
        _converged = _solver.CheckResidual(_rms);

        if (_rms > _previousRms && _k - _lastSwitch > kSwitchPause) {
            _solver._currentPreConditioner = 1 - _solver._currentPreConditioner;
            _lastSwitch = _k;
        }
        if (_rms > kGrowth * _previousRms) {
            if (++_growths > kMaxGrowths) Stop("[E] NbReg = ", _growths);
            if (step > 0) StepBack(step);
        }
        if (_rms > kSlowDecrease * _previousRms && ++_slowSteps >= kMinSlowSteps && _k - _lastPlain > kPlainPause)
            _plain = true;
        _previousRms = _rms;

        if (_k % kRestartPeriod == 0 && _k - _lastRestart > kPeriodicRestartPause) _restart = true;
        return _restart ? _solver.ComputeResidual(_x) : 0;
    }

    void ChooseDirection() {
        _solver.ApplyPreCond(_r.data(), _w.data(), _z.data(), _plain);
        if (_plain) _lastPlain = _k;
        if (_k == 1 || _restart) {
            _p = _z;
            _restart = _plain = false;
            _lastRestart = _k;
        } else {
            const double coupling = Mean(_z, _q);
            const double beta = coupling / std::max(Mean(_p, _q), kMinCurvature);
            _plain = std::abs(coupling) < kMinCoupling;
            for (int i = 0; i < _n; ++i) _p[i] = _z[i] - beta * _p[i];
        }
        _solver.Orthogonalize(_p.data());
    }

    /// Goes to the minimum along p, and returns the step; 0 at a breakdown.
    double Descend() {
        const double curvature = Mean(_p, _q);
        if (curvature > kMinCurvature) {
            const double step = Mean(_p, _r) / curvature;
            Move(step);
            return step;
        }
        _restart = true;
        if (++_breakdowns > kMaxBreakdowns) Stop("[E] NbReInit = ", _breakdowns);
        return 0;
    }

    void Move(double step) {
        KIVSurfAlgebraMethods::AddScaledVector(_p.data(), step, _x, _n);
        KIVSurfAlgebraMethods::AddScaledVector(_q.data(), -step, _r.data(), _n);
        _solver.Orthogonalize(_x);
        _solver.UpdatePolynomialPart();
    }

    /// Shortens the step just taken until the residual has hardly grown.
    void StepBack(double step) {
        const auto shorten = [&] {
            const double back = kStepBackShare * step;
            Move(-back);
            step -= back;
            _solver.CheckResidual(_rms);
        };
        const auto hasGrown = [&] { return _rms > kToleratedGrowth * _previousRms; };
        shorten();
        if (hasGrown() && _k - _lastRestart > kRestartPause) _restart = true;
        for (int i = 0; i < kMaxFurtherStepsBack && hasGrown(); ++i) shorten();
    }

    void Stop(std::string_view reason, int count) {
        _fatal = true;
        KIVZMDOutput::GetOut() << reason << count << " FATAL STOP !!" << '\n';
    }

    KIVFMMSolveWithoutMatrix& _solver;
    int _n;
    double* _x;
    std::vector<double>& _r;
    std::vector<double> _w, _z, _p, _q; // z is the preconditioned residual, p the direction and q = A p

    int _k = 1;
    double _rms = 0, _previousRms = 0;
    int _breakdowns = 0, _growths = 0, _slowSteps = 0;
    int _lastRestart = kLongAgo, _lastSwitch = kLongAgo, _lastPlain = kLongAgo;
    bool _restart = false;
    bool _plain = false; // the next direction does without preconditioner
    bool _converged = false, _fatal = false;
};

int KIVFMMSolveWithoutMatrix::SolveConjugateGradient(const double* b, double* x, int maxIterations) {
    if (!b || !x || _residual.empty()) return KIV_REPORT_NULL(kiv::kFailure);
    KIVechTimer timer;
    timer._Start();
    _currentPreConditioner = 0;

    Descent descent(*this, x);
    int code = descent.Run(maxIterations);
    if (code == 0) code = ComputeResidual(x);
    _iterationCount += descent.GetIteration();
    if (code != 0) return KIV_REPORT("Interrupt in GC", kiv::kInterrupted); // whatever the failure was

    KIVZMDOutput::GetOut() << "SolveConjugateGradient NbIteration= " << descent.GetIteration() << '\n'
                           << "SolveConjugateGradient Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
    // The recurrence gathers the errors of all products: only the residual just taken from x tells the truth.
    if (double rms = 0; !CheckResidual(rms)) return KIV_REPORT("No Solution for GC", kiv::kSolverFailure);
    return KIVSurfAlgebraMethods::VectorDotProductNormalised(x, _secondMember.data(), _dimension,
                                                             _normalisedDotProduct);
}
