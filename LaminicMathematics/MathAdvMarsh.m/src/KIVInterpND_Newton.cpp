// The values at the subset points that minimise the L2p norm of the residuals.
#include "KIVInterpND.h"

#include "KIVMathReport.h"
#include "KIVSurfSymMatrixSolverImp.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <new>

namespace {

constexpr double kMinGradient = 1e-4;
// An absolute gain, unlike kStallingGain: the iteration stops when the criterion changes by no
// more than this.
constexpr double kMinGain = 1e-5;
constexpr double kMinPivot = 0.005; // also the shift of a Hessian that fails it
// After these the last factor is used again, until progress stalls.
constexpr int kNbFreshHessians = 4;
constexpr double kStallingGain = 0.05; // relative
constexpr double kMaxGrowth = 10;
constexpr double kBlindStep = 0.1;
constexpr int kMaxIterations = 10'000; // blind steps raise the criterion, so the iteration could cycle

using Vector = std::vector<double>;

} // namespace

/// The minimisation of one component. Its first step is on the L2 norm; the engine gets its own norm back at the end.
class KIVInterpND::Minimisation {
public:
    // The unknowns start at the sample values themselves. With fixed ends the first and last
    // subset points are no unknowns, which leaves two fewer than the subset has.
    Minimisation(KIVInterpND& engine, int component)
        : _engine(engine), _component(component), _requested(engine._halfExponent), _first(engine._fixedEnds ? 1 : 0),
          _size(engine.GetSubSetSize() - 2 * _first), _ends{Target(0), Target(engine.GetSubSetSize() - 1)}, _x(_size),
          _gradient(_size), _hessian(_size) {
        for (int j = 0; j < _size; ++j) _x[j] = Target(_first + j);
        // Comes last, when nothing more can throw: an exception leaving the constructor would skip
        // the destructor, and the engine would keep the wrong exponent.
        _engine._halfExponent = 1;
    }
    // A copy would have a destructor of its own that writes the exponent of the same engine.
    Minimisation(const Minimisation&) = delete;
    ~Minimisation() { _engine._halfExponent = _requested; }

    int Run() {
        KIVZMDOutput::GetOut() << "##################  IndexCoords = " << _component << '\n';
        // Kept to be compared with the result at the end, under the norm then in force.
        const Vector targets = _x;
        _previous = _current = Criterion(_x);
        UpdateGradient();
        // When the start is already flat under the L2 norm, Iterate would not take a single step.
        // Changing to the requested norm first gives it a gradient to work on.
        if (_slope <= kMinGradient && RestoreNorm()) UpdateGradient();
        Iterate();
        TraceProgress();
        // Concerns the last move alone: going from 1 to 11 with a slope still above kMinGradient
        // is an error, going from 1 to 9 is not.
        if (!std::isfinite(_current) || (_current > kMaxGrowth * _previous && _slope > kMinGradient)) {
            KIVZMDOutput::GetOut() << "Erreur dans Newton: le crit\350re augmente\n";
            return KIV_REPORT_NULL(kiv::kNullInput);
        }
        // A high norm of small residuals is so flat that the iteration can stop on a step that made things worse.
        if (Criterion(_x) > Criterion(targets)) _x = targets;
        Store();
        return 0;
    }

private:
    void Iterate() {
        // k governs when Hessians are computed and can be set back; total counts the passes and
        // bounds the loop.
        for (int k = 0, total = 0; _slope > kMinGradient && total < kMaxIterations; ++total) {
            // Before the first move both values are equal, so the first pass counts as stalling.
            const bool stalling = std::abs(_previous - _current) <= kStallingGain * _previous;
            if (k < kNbFreshHessians || stalling) Factorise();
            // Sets k to 2, which the increment below makes 3, still under 4. The shifted Hessian
            // is thus used for a single step.
            if (!_factorised) k = kNbFreshHessians - 2; // so that the next iteration computes the Hessian again
            Move(Step());
            TraceProgress();
            // Takes effect after the first move; from then on the exponent is the requested one
            // and the call changes nothing.
            RestoreNorm();
            UpdateGradient();
            // After a first pass with a good factor k is 1 and the gain, measured under the L2
            // norm, is not judged. The negated comparison also ends the loop on NaN.
            if (++k != 1 && !(std::abs(_previous - _current) > kMinGain)) break;
        }
    }

    void Factorise() {
        _engine.EvalHessien(_x.data(), _size, _component, &_hessian, _ends);
        _factorised = Cholesky(&_hessian, &_factor, kMinPivot) == 0;
        if (_factorised) return;
        // The shift stays in _hessian because Step solves with that matrix when there is no
        // factor.
        for (int j = 0; j < _size; ++j) _hessian.SetCoef(j, j, _hessian.GetCoef(j, j) + kMinPivot);
    }

    /// What to subtract from x. When even the shifted Hessian is singular, that is the gradient.
    Vector Step() const {
        // The solvers work in place: the vector goes in as the gradient and comes out as the
        // Newton step.
        Vector step = _gradient;
        if (_factorised)
            _hessian.SolveCholesky(step.data(), nullptr, _factor);
        else
            _hessian.Solve(step.data(), 1);
        return step;
    }

    void Move(const Vector& step) {
        _previous = _current;
        Vector next = Along(step, 1);
        _current = Criterion(next);
        // A full step that raises the criterion is replaced by a search along the same direction.
        // A NaN is not greater, so it passes here and is left to the finite test in Run.
        if (_current > _previous) {
            next = Along(step, SearchLine(step));
            _current = Criterion(next);
        }
        _x = std::move(next);
    }

    /// The fraction of the step that is best among the lengths 1, 11, ..., 91.
    double SearchLine(const Vector& step) const {
        const double stepLength = Norme(step.data(), _size);
        double bestLength = kBlindStep, best = _previous;
        for (int length = 1; length < 100; length += 10) {
            // Lengths are distances in x, not fractions. For a step of norm 50 they try the
            // fractions 0.02 to 1.82, so the search can go past the full step.
            const double criterion = Criterion(Along(step, length / stepLength));
            // On a tie the longer length wins.
            if (criterion <= best) {
                best = criterion;
                bestLength = length;
            }
        }
        // The exact comparison holds because the other lengths are whole numbers. The blind step
        // is then taken even if it raises the criterion, to move x off the spot.
        if (bestLength == kBlindStep) KIVZMDOutput::GetOut() << "On ne peut pas faire mieux !!!!\n";
        return bestLength / stepLength;
    }

    Vector Along(const Vector& step, double fraction) const {
        Vector x = _x;
        kiv::AddScaled(step.data(), -fraction, x.data(), _size);
        return x;
    }

    /// False when the requested norm was in force already.
    bool RestoreNorm() {
        if (_engine._halfExponent == _requested) return false;
        _engine._halfExponent = _requested;
        KIVZMDOutput::GetOut() << "On r\351tablit la vraie norme\n";
        return true;
    }

    void UpdateGradient() {
        _engine.EvalGrad(_x.data(), _size, _component, _gradient.data(), _ends);
        _slope = Norme(_gradient.data(), _size);
    }

    void Store() const {
        for (int j = 0; j < _engine.GetSubSetSize(); ++j) {
            const bool isFree = _first <= j && j < _first + _size;
            // Components are interleaved: in dimension 3, component 1 of point 2 is at 2 * 3 + 1 =
            // 7. Fixed ends get their sample values.
            _engine._computedValues[std::size_t(j) * _engine._valueDimension + _component] =
                isFree ? _x[j - _first] : Target(j);
        }
    }

    double Criterion(const Vector& x) const { return _engine.EvalJX(x.data(), _size, _component, _ends); }
    double Target(int subSetPoint) const { return _engine.TargetOf(_engine._subSet[subSetPoint])[_component]; }
    void TraceProgress() const { KIVZMDOutput::GetOut() << _previous << '\t' << _current << '\t' << _slope << '\n'; }

    KIVInterpND& _engine;
    int _component;
    int _requested;
    int _first; // the first subset point that is free
    int _size;
    // Passed along in any case, but read by Residuals only when the ends are fixed.
    double _ends[2];
    Vector _x;
    Vector _gradient;
    double _slope = 0; // the norm of the gradient
    double _previous = 0;
    double _current = 0;
    KIVMathNxNFullSymMatrix _hessian;
    KIVMathNxNFullSymMatrix _factor;
    bool _factorised = false;
};

int KIVInterpND::Newton() {
    // Holds the earlier values while Minimise builds new ones. They come back when memory runs
    // out, not after other failures. By then the destructor of Minimisation has restored the
    // exponent.
    std::vector<double> before = std::move(_computedValues);
    try {
        return Minimise();
    } catch (const std::bad_alloc&) {
        _computedValues = std::move(before);
        return OutOfMemory();
    }
}

int KIVInterpND::Minimise() {
    const int size = GetSubSetSize();
    if (AllocateComputedValues(size) != 0 || !HasSubSet() || !Covers(_values, _valueDimension) || _halfExponent < 1)
        return KIV_REPORT_NULL(kiv::kNullInput);

    // With both ends fixed there is no unknown left, so the values are the samples themselves.
    if (_fixedEnds && size <= 2) {
        KIVZMDOutput::GetOut() << "Newton: pas de points \340 calculer, on maintient les extr\351mit\351s\n";
        ComputeSampleValues(0);
        _computedValues.clear();
        for (const int sample : _subSet)
            _computedValues.insert(_computedValues.end(), TargetOf(sample), TargetOf(sample) + _valueDimension);
        const bool finite = kiv::AllFinite(_computedValues.data(), std::ssize(_computedValues));
        return finite ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
    }
    for (int component = 0; component < _valueDimension; ++component) {
        ComputeSampleValues(component);
        // Checked again for each component, after ComputeSampleValues, because the minimisation
        // indexes the subset, the values and the basis on the strength of these sizes.
        const bool sameSubSet = HasComputedValues() && GetSubSetSize() == size;
        if (!sameSubSet || _basis.GetNbRows() < _nbSamples || _basis.GetNbColumns() < size)
            return KIV_REPORT_NULL(kiv::kNullInput);
        // Components are solved one by one, so a failure leaves the earlier ones already stored.
        if (const int status = Minimisation(*this, component).Run()) return status;
    }
    return 0;
}

/// The row of the basis, from the column of the first subset point that is free.
const double* KIVInterpND::FreeWeights(int sample) const {
    // With fixed ends the pointer starts at column 1, so index -1 is the weight of the first end
    // and index n that of the last. For a subset of 5, n is 3 and these are columns 0 and 4.
    return _basis.GetCoefficients() + std::ptrdiff_t{sample} * _basis.GetNbColumns() + (_fixedEnds ? 1 : 0);
}

/// False, with a report, when data are missing.
bool KIVInterpND::Residuals(const double* x, int n, int component, const double* ends, Vector& residuals) const {
    const bool hasBasis =
        _basis.GetNbRows() >= _nbSamples && 0 <= n && n <= _basis.GetNbColumns() - (_fixedEnds ? 2 : 0);
    const bool hasValues = Covers(_values, _valueDimension) && 0 <= component && component < _valueDimension;
    if (!x || !hasBasis || !hasValues || (_fixedEnds && !ends)) {
        KIV_REPORT_NULL(kiv::kNullInput);
        return false;
    }
    residuals.resize(_nbSamples);
    for (int i = 0; i < _nbSamples; ++i) {
        const double* weights = FreeWeights(i);
        // The ends take part in the fit as constants: they shift the residuals but have no entry
        // in x.
        const double fixedPart = _fixedEnds ? ends[0] * weights[-1] + ends[1] * weights[n] : 0;
        residuals[i] = kiv::Dot(weights, x, n) + fixedPart - TargetOf(i)[component];
    }
    return true;
}

double KIVInterpND::EvalJX(const double* x, int n, int component, const double* ends) const {
    Vector residuals;
    if (!Residuals(x, n, component, ends, residuals)) return kiv::kNullInput;
    double sum = 0;
    // The exponent is even, so residuals of either sign add up. Residuals 3 and -4 under the L2
    // norm give 5.
    for (const double residual : residuals) sum += std::pow(residual, GetNorm());
    return std::pow(sum, 1.0 / GetNorm());
}

void KIVInterpND::EvalGrad(const double* x, int n, int component, double* gradient, const double* ends) const {
    if (!gradient) return KIV_WARN_NULL();
    Vector residuals;
    if (!Residuals(x, n, component, ends, residuals)) return;
    const double degree = GetNorm();
    std::fill_n(gradient, n, 0.0);
    // Differentiates the sum of powers, not the root that EvalJX returns; both have the same
    // minimiser, but their scales differ. A residual of 0.5 at degree 4 weighs in with 4 * 0.125 =
    // 0.5.
    for (int i = 0; i < _nbSamples; ++i)
        if (residuals[i] != 0) kiv::AddScaled(FreeWeights(i), degree * std::pow(residuals[i], degree - 1), gradient, n);
}

void KIVInterpND::EvalHessien(const double* x, int n, int component, KIVMathNxNFullSymMatrix* hessian,
                              const double* ends) const {
    if (!hessian) return KIV_WARN_NULL();
    Vector residuals;
    if (!Residuals(x, n, component, ends, residuals)) return;
    const double degree = GetNorm();
    *hessian = KIVMathNxNFullSymMatrix(n);
    for (int i = 0; i < _nbSamples; ++i) {
        if (residuals[i] == 0) continue; // even under the L2 norm, where it would count: the next step makes up for it
        const double* weights = FreeWeights(i);
        // The second derivative of the same sum: a residual of 0.5 at degree 4 gives 4 * 3 * 0.25
        // = 3.
        const double curvature = degree * (degree - 1) * std::pow(residuals[i], degree - 2);
        // Adds the curvature times the product of the weights with themselves. The matrix is
        // symmetric, so row a receives just its first a + 1 entries.
        for (int a = 0; a < n; ++a)
            if (weights[a] != 0) kiv::AddScaled(weights, curvature * weights[a], hessian->GetRow(a), a + 1);
    }
}

int KIVInterpND::Cholesky(const KIVMathNxNFullSymMatrix* a, KIVMathNxNFullSymMatrix* l, double eps) {
    return KIVSurfSymMatrixSolverImp::Cholesky(a, l, eps);
}
