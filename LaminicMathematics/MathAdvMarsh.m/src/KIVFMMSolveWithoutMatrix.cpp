/*
 * Drives the matrix-free solve: it runs up to four attempts and supplies the products, residuals
 * and polynomial corrections that the conjugate gradient asks for. The function itself is the work
 * area: SetCoefficients writes weights into its live array, EvaluateAtCenters reads the product
 * back, and UpdatePolynomialPart adjusts the polynomial terms. During the iterations the function
 * therefore holds a search direction, and only a final ComputeResidual makes it the solution. The
 * second member, and with several polynomial terms their matrix, must be set before Solve.
 * CheckResidual records the error level that decides how accurate the next products are.
 */
#include "KIVFMMSolveWithoutMatrix.h"

#include "KIVFMMMultiEval.h"
#include "KIVSurfAlgebraMethods.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"
#include "VectorKernels.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr double kDefaultTolerance = 0.001;
constexpr int kMinFastSize = 502;

// The accuracy asked of a product is the larger of these shares of the tolerance and of the residual.
constexpr double kAccuracyPerTolerance = 0.25;
constexpr double kAccuracyPerRms = 0.0061;

} // namespace

std::unique_ptr<KIVFMMIterativeSolver> CreateKIVFMMSolveWithoutMatrix(KIVMathMarshFunctionImp* function,
                                                                      double tolerance, int threads) try {
    return std::make_unique<KIVFMMSolveWithoutMatrix>(function, tolerance, threads);
} catch (const std::bad_alloc&) {
    return nullptr;
}

KIVFMMSolveWithoutMatrix::KIVFMMSolveWithoutMatrix(KIVMathMarshFunctionImp* function, double tolerance, int threads)
    : KIVFMMIterativeSolver(0), _function(function), _tolerance(tolerance > 0 ? tolerance : kDefaultTolerance),
      _threadCount(threads) {
    // The base class starts with a size of 0; this call reads the real one from the function and
    // sizes the vectors by it.
    KIVFMMSolveWithoutMatrix::Init();
}

int KIVFMMSolveWithoutMatrix::Init() {
    if (!_function) return KIV_REPORT_NULL(kiv::kNullInput);
    _function->GetCoefficients(_coefficients, _dimension, _termCount);
    _centres = _function->CopyCenters();
    _preConditioners = {};
    _recipes.reset();
    for (std::vector<double>* vector : {&_residual, &_secondMember, &_solution}) vector->assign(_dimension, 0.0);
    return 0;
}

int KIVFMMSolveWithoutMatrix::SetSecondMember(const double* values, int count) {
    if (!values || !_function) return KIV_REPORT_NULL(kiv::kNullInput);
    if (count != _dimension) return KIV_REPORT("Wrong Number", kiv::kSolverFailure);
    _secondMember.assign(values, values + count);
    return 0;
}

int KIVFMMSolveWithoutMatrix::SetPolynomialMatrix(const KIVMathMxNMatrix* matrix) {
    if (!matrix || !_function || matrix->GetNbRows() != _dimension || matrix->GetNbColumns() != _termCount)
        return KIV_REPORT_NULL(kiv::kNullInput);
    _polynomials.emplace(matrix);
    return 0;
}

int KIVFMMSolveWithoutMatrix::Solve() {
    // Each retry draws its subsets with new seeds and makes them larger, from 50 centres in the
    // first attempt to 80 in the last, for a better but costlier preconditioner. The second recipe
    // of a pair is always 7 centres smaller than the first.
    static constexpr Attempt kAttempts[] = {
        {{{{0, 50, false}, {7879, 43, false}}}, 60},
        {{{{2707, 60, true}, {11003, 53, false}}}, 40},
        {{{{53, 70, false}, {11981, 63, false}}}, 30},
        {{{{3221, 80, false}, {8887, 73, false}}}, 30},
    };
    if (_solution.empty()) return KIV_REPORT_NULL(kiv::kNullInput);
    // The start from 0 happens once. Later attempts go on from the weights that the previous one
    // left here.
    std::fill(_solution.begin(), _solution.end(), 0.0);
    _iterationCount = 0;

    int code = 0;
    for (const Attempt& attempt : kAttempts) {
        _recipes = attempt.recipes;
        _preConditioners = {};
        _currentPreConditioner = 0;
        // After an interruption the next attempt ends here: the progress context keeps asking to stop.
        code = PreparePreCond();
        // Only the first attempt may do this: it lets ComputeResidual copy the second member in
        // place of a product, which holds only while the solution is 0.
        if (code == 0 && &attempt == kAttempts) code = StartProducts();
        if (code == 0) code = SolveConjugateGradient(_secondMember.data(), _solution.data(), attempt.maxIterations);
        // A build can fail above or in the middle of the descent, when it turns to the second
        // preconditioner. SolveConjugateGradient reports the latter as an interruption, so the
        // real code is fetched from the member, which is reset for the next call. No further
        // attempt follows.
        if (_buildFailure != 0) return KIV_REPORT("Echec of BuildPreCond", std::exchange(_buildFailure, 0));
        if (code == 0) break;
    }
    TraceOutcome(code);
    return code;
}

int KIVFMMSolveWithoutMatrix::StartProducts() {
    _isFirstResidual = true;
    if (!_function->CanUseFastEvaluation() || _dimension < kMinFastSize) return 0;
    _function->ActivateFastEvaluation(true, kAccuracyPerTolerance * _tolerance, _progress.Get()); // else they are exact
    return AddProgress(1.0);
}

void KIVFMMSolveWithoutMatrix::TraceOutcome(int code) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    if (code == 0) {
        out << "++++ Solved in " << _iterationCount << " iterations." << '\n';
        KIVZMDOutput::GetStat() << "Nb of Conjugate iteration : " << _iterationCount << '\n';
        return;
    }
    constexpr std::string_view kRule = "************************************************ ";
    out << kRule << '\n' << "****************   Echec in Solve ************** " << '\n' << kRule << '\n';
    for (KIVZMDOutput* stream : {&out, &KIVZMDOutput::GetStat()})
        *stream << "Failed after  " << _iterationCount << " _NbIteration " << '\n';
}

int KIVFMMSolveWithoutMatrix::AddProgress(double percentage) {
    // The total is capped because retries can add up to more than the whole; a bar that is full
    // still polls for a stop.
    _percentage = std::min(_percentage + percentage, kFullPercentage);
    const bool stop = _progress && _progress->SetProgressValue(_percentage / kFullPercentage);
    return stop ? KIV_REPORT("Interrupt", kiv::kInterrupted) : 0;
}

int KIVFMMSolveWithoutMatrix::SetCoefficients(const double* weights) {
    // The polynomial terms follow the centres in the array. They have to be 0 here, or the
    // evaluation would give A p plus a polynomial instead of A p.
    for (int i = 0; i < _dimension + _termCount; ++i) Coefficient(i) = i < _dimension ? weights[i] : 0;
    // Early products can be coarse, as the residual is still large. With a tolerance of 0.001 and
    // a root mean square of 1 the accuracy is 0.0061; from about 0.041 downwards it stays at
    // 0.00025.
    const double accuracy = std::max(kAccuracyPerTolerance * _tolerance, kAccuracyPerRms * _lastRms);
    if (const int code = _function->UpdateFastCoef(accuracy, _progress.Get())) return code;
    return AddProgress(0);
}

int KIVFMMSolveWithoutMatrix::EvaluateAtCenters(double* values) {
    _function->ForceFunctionOK(true);
    KIVFMMMultiEval evaluator(_function.Get(), _centres.data(), values, _dimension);
    evaluator.SetNbMaxThreads(_threadCount);
    if (const int code = evaluator.Run()) return code;
    return AddProgress(0);
}

int KIVFMMSolveWithoutMatrix::ApplyMatrix(const double* p, double* q) {
    if (const int code = SetCoefficients(p)) return code;
    return EvaluateAtCenters(q);
}

int KIVFMMSolveWithoutMatrix::UpdateResidual() {
    if (const int code = EvaluateAtCenters(_residual.data())) return code;
    for (int i = 0; i < _dimension; ++i) _residual[i] = _secondMember[i] - _residual[i];
    return AddProgress(0);
}

int KIVFMMSolveWithoutMatrix::ComputeResidual(const double* x) {
    if (std::exchange(_isFirstResidual, false)) {
        _residual = _secondMember; // x is 0
    } else {
        if (const int code = SetCoefficients(x)) return code;
        if (const int code = UpdateResidual()) return code;
    }
    return UpdatePolynomialPart();
}

int KIVFMMSolveWithoutMatrix::UpdatePolynomialPart() {
    if (_termCount < 1 || (_termCount > 1 && !_polynomials))
        return KIV_REPORT("Case not Implemented", kiv::kNotSupported);
    if (_termCount == 1) {
        Coefficient(_dimension) = 0; // a lone constant is set, not added to: only that of ComputeResidual lasts
    } else {
        std::vector<double> terms(_termCount), values(_dimension);
        if (const int code = _polynomials->LeastSquaresCoefficients(_residual.data(), terms.data())) return code;
        if (const int code = _polynomials->EvaluatePolynomial(terms.data(), values.data())) return code;
        // Adding is right because SetCoefficients has zeroed these terms, and the residual holds
        // just what they do not represent yet.
        for (int j = 0; j < _termCount; ++j) Coefficient(_dimension + j) += terms[j];
        KIVSurfAlgebraMethods::SubstractVector(values.data(), _residual.data(), _dimension);
    }
    // The tolerance is on the largest error, which the mid-range makes smallest.
    const auto [low, high] = std::minmax_element(_residual.begin(), _residual.end());
    // A residual between -1 and 3 has its middle at 1; moving that into the constant term leaves
    // -2 to 2, so the largest error drops from 3 to 2.
    const double middle = (*low + *high) * 0.5;
    Coefficient(_dimension) += middle;
    for (double& value : _residual) value -= middle;
    return AddProgress(0);
}

int KIVFMMSolveWithoutMatrix::Orthogonalize(double* values) {
    // With a lone constant term, being orthogonal to the polynomials means summing to 0, so no
    // decomposition is needed.
    if (_termCount == 1)
        kiv::SubtractMean(values, _dimension);
    else if (const int code = _polynomials ? _polynomials->Project(values) : KIV_REPORT_NULL(kiv::kNullInput))
        return code;
    return AddProgress(0);
}

bool KIVFMMSolveWithoutMatrix::CheckResidual(double& rms) {
    _lastRms = rms = std::sqrt(kiv::Dot(_residual.data(), _residual.data(), _dimension) / _dimension);
    // The root mean square alone would hide a single bad centre: residuals of 0, 0 and 0.003 have
    // one of about 0.0017, yet they fail a tolerance of 0.002.
    return std::all_of(_residual.begin(), _residual.end(), [&](double value) { return std::abs(value) <= _tolerance; });
}

double KIVFMMSolveWithoutMatrix::GetLargestResidual() const {
    double largest = 0;
    for (const double value : _residual) largest = std::max(largest, std::abs(value));
    return largest;
}
