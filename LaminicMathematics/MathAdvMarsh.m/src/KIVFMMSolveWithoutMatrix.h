#pragma once

#include "KIVFMMIterativeSolver.h"
#include "KIVFMMPolynomialManager.h"
#include "KIVMathMarshFunctionImp.h"
#include "KIVMathProgressContext.h"
#include "KIVMathSparseMxNMatrix.h"
#include "KIVRawColl.h"

#include <array>
#include <memory>
#include <optional>

/// The preconditioned conjugate gradient for the x weights of a function's centres, without their matrix A.
///
/// A p is the function's value at its own centres once p is written into it, and the solved function is what remains in
/// it at the end. Search directions stay orthogonal to the polynomials, where A is positive definite. A preconditioner
/// is S^T D S, where the rows of S are local cardinal functions; two of them take turns when the residual grows.
class KIVFMMSolveWithoutMatrix final : public KIVFMMIterativeSolver {
public:
    /// The function has its sources; a reference is taken. The tolerance is 0.001 unless positive.
    KIVFMMSolveWithoutMatrix(KIVMathMarshFunctionImp* function, double tolerance, int threads);

    int SetSecondMember(const double* values, int count) override;
    int SetPolynomialMatrix(const KIVMathMxNMatrix* matrix) override;
    void SetProgressContext(KIVMathProgressContext* progress) override { _progress = progress; }
    int Solve() override;
    int SolveConjugateGradient(const double* b, double* x, int maxIterations) override;
    int Init() override;
    double GetNormalisedDotProduct() const override { return _normalisedDotProduct; }
    double GetLargestResidual() const override;

private:
    class Descent;

    /// How the subsets of a preconditioner are drawn.
    struct Recipe {
        int seed;
        int size;
        bool reorder;
    };

    struct Attempt {
        std::array<Recipe, 2> recipes;
        int maxIterations;
    };

    struct PreConditioner {
        KIVMathSparseMxNMatrix rows;
        std::vector<double> inverseDiagonal;
        std::vector<double> imageOfOne; ///< empty when the rows annihilate the constants

        /// w = D S r and z = S^T w.
        void Apply(const double* r, double* w, double* z) const;
    };

    static constexpr double kFullPercentage = 100;

    int StartProducts();
    void TraceOutcome(int code) const;

    /// Builds the current preconditioner unless that is done. Most solves never turn to the second.
    int PreparePreCond();
    int BuildPreCond(int which, const Recipe& recipe);
    int ComputeSubSets(KIVRawCollint& columns, KIVRawCollint& rowStarts, const Recipe& recipe);
    /// z = S^T D S r, with w for D S r; without preconditioner when `plain`.
    int ApplyPreCond(const double* r, double* w, double* z, bool plain);

    /// Writes the centres' weights into the function, and zeroes its polynomial.
    int SetCoefficients(const double* weights);
    int EvaluateAtCenters(double* values);
    /// q = A p.
    int ApplyMatrix(const double* p, double* q);
    /// Takes the residual of the function as it is.
    int UpdateResidual();
    /// Makes the function that of x with its best polynomial, and takes its residual.
    int ComputeResidual(const double* x);
    /// Moves into the function's polynomial what polynomials can represent of the residual.
    int UpdatePolynomialPart();
    int Orthogonalize(double* values);
    /// Whether the residual is within the tolerance everywhere. Also gives its root mean square.
    bool CheckResidual(double& rms);

    /// Returns 110 when told to stop; with 0 it only polls.
    int AddProgress(double percentage);
    /// The x of the function's triple of that index, the polynomial terms following the centres.
    double& Coefficient(int index) { return _coefficients[3 * std::ptrdiff_t{index}]; }

    KIVRef<KIVMathMarshFunctionImp> _function;
    double* _coefficients = nullptr; // the function's live array
    int _termCount = 0;
    std::vector<KIVMathPoint> _centres; // in the caller's coordinates
    std::optional<KIVFMMPolynomialManager> _polynomials;
    std::array<std::optional<PreConditioner>, 2> _preConditioners;
    std::optional<std::array<Recipe, 2>> _recipes; // of the attempt under way
    int _currentPreConditioner = 0;
    int _buildFailure = 0;

    std::vector<double> _residual;
    std::vector<double> _secondMember;
    std::vector<double> _solution;
    double _tolerance;
    double _lastRms = 0;
    double _normalisedDotProduct = -33.333;
    bool _isFirstResidual = false;
    int _iterationCount = 0;

    int _threadCount;
    KIVRef<KIVMathProgressContext> _progress;
    double _percentage = 0;
};

/// Null when memory runs out.
std::unique_ptr<KIVFMMIterativeSolver> CreateKIVFMMSolveWithoutMatrix(KIVMathMarshFunctionImp* function,
                                                                      double tolerance, int threads);
