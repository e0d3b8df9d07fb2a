#pragma once

#include "KIVMathNxNFullSymMatrix.h"
#include "KIVTolerance.h"

#include <vector>

/// Chooses, among a set of samples, the subset through which a client's interpolant is built, and the values to impose
/// there: those that minimise the L2p norm of the residuals over all the samples.
///
/// The client derives from this class, fills the protected members that describe the samples, implements the three pure
/// operations and calls Run. Its interpolant must be linear in the imposed values. Samples and components count from 0.
/// Operations return 0 on success and 666 when data that they need are missing or too short. Run, ComputeNewPoints,
/// InsertPointsInSubSet, BackUpNewPoints, RestoreNewPoints and AllocComputedPoints also return 666 when memory runs
/// out, and leave what the engine keeps (statuses, subset, computed values, their backup, ends and exponent) as it was
/// before the call. Only the constructor throws, and std::bad_alloc may leave the other operations, such as EvalJX,
/// when memory runs out in them or in their traces. The engine owns its arrays, and a copy has its own. One object
/// serves one thread at a time.
class KIV_EXPORT KIVInterpND {
public:
    /// What is known of a sample. ProtectedChangeType leaves the two warnings as they are.
    enum Status : short {
        Pnt_Warning_And_Be_Filtered = -12,
        Pnt_Warning = -10,
        Pnt_Should_Be_Filtered = -2,
        Pnt_Is_Difficult = -1,
        Pnt_Without_Information = 0,
        Pnt_To_Be_Insert = 1, ///< in the subset
        Pnt_Candidate_Insert = 2,
        Pnt_To_Be_Insert_And_Modified = 4,
        Pnt_To_Be_Keep = 10, ///< in the subset, and kept
        Pnt_To_Be_Keep_And_Modified = 14,
    };

    /// The answers of TestAndRefine.
    enum Answer : int {
        kDone = 0,
        kNextPhase = 1,
        kPerturb = -2, ///< pull the modified points into tolerance, then test the same phase again
        kNoProgress = -3,
        kSolvedAgain = -4,
        kNoSetOfPoints = -5,
        kTooManyPhases = 404,
    };

    /// Throws KIVMathInputError for a tolerance in its error state.
    explicit KIVInterpND(const KIVTolerance& tolerance);
    KIVInterpND(const KIVInterpND&) = default;
    KIVInterpND& operator=(const KIVInterpND&) = delete;
    virtual ~KIVInterpND() = default;

    /// Judges the interpolant after a phase, and changes the subset for the next one; see Answer.
    virtual int TestAndRefine(int phase, double* info, unsigned char flag, short level) = 0;
    /// The percentage of the samples whose error is within their tolerance.
    virtual int Test(double& percentInside);
    /// Fills `_basis` for the current subset and the given component. It must not change the subset.
    virtual void ComputeSampleValues(int component) = 0;
    /// The current error of the interpolant at a sample.
    virtual double EvalError(int sample) = 0;

    /// Starts from the first and the last sample, then computes the values and calls TestAndRefine, phase after phase,
    /// until that stops answering 1. The two ends of the subset keep their targets. Returns 0, the client's -2, -3 or
    /// -5, and -1 for any other failure; 666, before anything changes, without samples or when the values do not
    /// cover the sample count in the value dimension. It returns 666 too when memory runs out, in the engine, in the
    /// client, or in an operation of the engine that the client calls (even when the client goes on): the run stops,
    /// and what the engine keeps is as it was before Run. The basis and the client's own members are as the client left
    /// them.
    int Run();

    /// Computes the values for the current subset. With the L2 norm and free ends it does nothing.
    int ComputeNewPoints();

    /// Pulls the value of each modified subset point to within its tolerance of the target, unless it is farther than
    /// the threshold, and clears its modified mark.
    int Perturbation(double threshold);
    /// Perturbation without a threshold, then TestAndRefine; the sum of their codes.
    int PerturbationAndRefine(int phase);

    /// Rebuilds the subset, at most `extra` points larger, from the statuses, and drops the computed values.
    int InsertPointsInSubSet(int extra);
    /// Only traces.
    int InitSubSetFlag();

    /// Saves the computed values, the statuses and the subset.
    int BackUpNewPoints();
    /// Brings them back, or only the values, once. Returns 33 when the size of the subset has changed.
    int RestoreNewPoints(unsigned char pointsOnly);

    /// Makes the computed values n zero vectors. Returns 1 when n < 1; 666 when the n vectors do not fit in memory,
    /// such as n = INT_MAX, and the earlier values stay.
    int AllocComputedPoints(int n);
    /// Changes a status, unless it is a warning.
    void ProtectedChangeType(short newType, short& status) const;
    /// Traces a histogram of the statuses.
    int StatsStatusofPnts() const;

    /// Between two values; -1 when one is null.
    double Distance(const double* a, const double* b) const;
    /// -1 for null.
    static double Norme(const double* v, int n);
    /// Divides three components by their squared norm, not by their norm, unless it is 0.
    static void Normalize(double* v);

    /// The exponent 2p of the norm, 2 by default. An odd one is rounded down, and one below 2 makes Run fail.
    int GetNorm() const { return 2 * _halfExponent; }
    void SetNorm(int exponent) { _halfExponent = exponent / 2; }

    int GetNumberOfPoints() const { return _nbSamples; }
    int GetNumberOfPointsToFilter() const { return _nbPointsToFilter; }
    /// -1 while there is no subset.
    int GetSubSetSize() const { return _subSet.empty() ? -1 : static_cast<int>(_subSet.size()); }
    /// The samples of the subset, increasing; null while there is none. The array lasts until the subset changes.
    const int* Sample() const { return _subSet.empty() ? nullptr : _subSet.data(); }

protected:
    /// Minimises the norm of the residuals, component by component, into `_computedValues`. It stops at a gradient of
    /// 1e-4 or a gain of 1e-5, whatever the size of the data, and keeps the targets if it found nothing better. Also
    /// returns 666 when the norm grows or is not finite.
    int Newton();

    /// The norm of the residuals, and the derivatives of its 2p-th power, at the values x of the n subset points that
    /// are free. With fixed ends, `ends` holds the two other values. EvalJX gives 666 when data are missing.
    double EvalJX(const double* x, int n, int component, const double* ends) const;
    void EvalGrad(const double* x, int n, int component, double* gradient, const double* ends) const;
    void EvalHessien(const double* x, int n, int component, KIVMathNxNFullSymMatrix* hessian, const double* ends) const;

    /// The L of A = L L^T. Returns 1 for a null matrix, and 2 at a pivot that is not above `eps`.
    static int Cholesky(const KIVMathNxNFullSymMatrix* a, KIVMathNxNFullSymMatrix* l, double eps);

    /// Whether there are samples, and the array has `width` entries for each.
    template <class T>
    bool Covers(const std::vector<T>& array, int width = 1) const {
        return _nbSamples > 0 && width > 0 && array.size() / width >= static_cast<std::size_t>(_nbSamples);
    }
    bool HasSubSet() const;
    bool HasComputedValues() const;
    const double* TargetOf(int sample) const { return &_values[static_cast<std::size_t>(sample) * _valueDimension]; }

    // Filled by the client. Vectors of the samples are stored one after another.
    int _nbSamples = -1;
    short _positionDimension = -1;
    short _valueDimension = -1;
    std::vector<double> _positions;
    std::vector<double> _values;
    std::vector<float> _tolerances;
    int _nbPointsToFilter = 0; ///< how many samples it marks Pnt_Warning_And_Be_Filtered
    KIVMathMxNMatrix _basis;   ///< (i, j) is the weight of the value at subset point j in the interpolant at sample i
    std::vector<double> _clientArray; ///< not used by the engine

    // Kept by the engine. A client that does without Run sets the subset and the ends itself.
    std::vector<short> _statuses;
    std::vector<int> _subSet;
    std::vector<double> _computedValues; ///< one vector for each subset point
    short _fixedEnds = 0;
    int _halfExponent = 1;
    KIVTolerance _tolerance;
    double _resolution;
    double _smallDistance;

private:
    class Minimisation;

    struct Kept;

    int RunPhases();
    int Minimise();
    int AllocateComputedValues(int n);
    /// Reports 666, and marks the run, if there is one, for ending.
    int OutOfMemory();
    void ThrowIfMemoryRanOut() const;
    bool Residuals(const double* x, int n, int component, const double* ends, std::vector<double>& residuals) const;
    const double* FreeWeights(int sample) const;

    std::vector<short> _savedStatuses;
    std::vector<int> _savedSubSet;
    std::vector<double> _savedComputedValues;
    int _savedSubSetSize = -1;
    bool _memoryRanOut = false; // since the start of the last Run
};
