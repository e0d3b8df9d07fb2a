#pragma once

#include "KIVInterp3DBox.h"
#include "KIVInterpND.h"
#include "KIVRawColl.h"

#include <memory>
#include <span>

class KIVMarshPixellisation;

/// The refinement of KIVInterpND for 3-D positions and values. A grid over the samples gets finer from phase to phase,
/// and each box with an error beyond tolerance proposes the sample that is nearest to its middle.
///
/// The client fills what KIVInterpND asks for and `_frame`, and implements ComputeSampleValues, EvalError and
/// SolveTIAgain. It also overrides TestAndRefine, to call this class's and then UpdateSubSet when the answer is 1:
/// nothing else brings the proposed samples into the subset. Codes, ownership and threads are as in KIVInterpND.
class KIV_EXPORT KIVInterp3D : public KIVInterpND {
public:
    /// The aim is to bring that percentage of the samples within their tolerance.
    KIVInterp3D(const KIVTolerance& tolerance, double percent);

    /// Marks the samples that are to enter or leave the subset. Answers 0 when the aim is reached, 1 for another phase,
    /// -2 for a perturbation, -3 when nothing can be done, -4 after SolveTIAgain, 404 after about 21 phases or when the
    /// same one comes four times, and -666 when data are missing.
    ///
    /// `info`, unless null, receives five values: the percentage within tolerance, (sum of squared errors / n)^(1 /
    /// 2p), the largest error, and the numbers of samples to insert and to move. With `level` 1, the boxes around a
    /// subset point that is out of tolerance are refined; from 1 on, such a point is not moved. The flag is ignored.
    int TestAndRefine(int phase, double* info, unsigned char flag, short level) override;

    /// Solves the client's interpolation again on the current subset.
    virtual void SolveTIAgain() = 0;
    /// The part of the least spacing of decimated points that does not depend on the frame.
    virtual double ConfusionForDecimation() const { return 2 * _resolution; }
    /// Scales the filter radius in the limit that the distance bounds of a candidate must reach.
    virtual double UpdateRelativeRadius() { return 1.0; }

    /// From 3, samples outside the frame join its border boxes. From 4, flat boxes are cut less, at most 901 samples
    /// are inserted at once, and those too close to each other are decimated.
    void SetLevel(short level);
    short GetLevel() const { return _level; }
    /// Once a phase has run in this mode, a later one outside it that misses `_referenceRatio` is solved again.
    void SetInterpolationMode(unsigned char mode) { _interpolationMode = mode; }
    /// When positive, as by default, a phase that beats `_referenceRatio` is saved as the good subset.
    void SetSmallResidus(int small) { _smallResiduals = small > 0; }
    /// Adopts an array from new[] with one smoothed error per sample, and makes the caller's pointer null.
    void SetSmoothDeviation(float*& deviations);

    /// The sum of the squared errors of the last phase in interpolation mode.
    double GetJValue() const { return _jValue; }
    /// The largest error, leaving out the share of the samples that may be out of tolerance.
    double GetMaxErrorAtCurrentStep() const { return _maxErrorAtCurrentStep; }
    /// How many phases in a row had all their insertions decimated.
    int GetNbFilterAll() const { return _nbFilterAll; }
    double GetPercentMin() const { return _percentMin; }
    bool IsMaxStep() const { return _step >= kMaxStep; }
    /// How many samples UpdateSubSet will insert; with `average`, halfway to their number before decimation.
    int GetInsertSize(int average) const;
    /// The samples that were given up as too difficult.
    void GetIgnoredPoints(KIVRawCollint& samples) const { samples = _ignoredPoints; }

    /// Lowers the aim by that many samples.
    void UpdatePercentMin(int nbSamples);
    /// Makes the subset what TestAndRefine proposed.
    int UpdateSubSet();
    /// Saves the subset and its values as the good ones. Returns -1 without a subset.
    int UpdateGoodSubSetWithSubSet();
    /// Goes back to them.
    int UpdateSubSetWithGoodSubSet();

    /// The origin and the edges of the frame.
    int GetBox(KIVMathPoint& origin, KIVMathVector& e1, KIVMathVector& e2, KIVMathVector& e3) const;
    /// The edge lengths of one cell, or of the whole frame.
    int GetSizeBox(double size[3], unsigned char whole) const;
    /// Appends a lattice of about 125 points of the frame, in the proportions of a cell.
    int Discretize(KIVListValKIVMathPoint& points) const;
    /// The counts of a lattice of about `maxCount` points in the proportions a : b : c, which must not all be 0.
    static int ComputeNumberDiscr(double a, double b, double c, int& na, int& nb, int& nc, int maxCount);
    /// Writes the positions of the n values, from 0, in order of increasing value.
    static int SortFloatTab(const float* values, int* index, int n);

protected:
    using Boxes = std::vector<KIVInterp3DBox>;
    using Cell = KIVInterp3DBox::Cell;

    // The steps of TestAndRefine. Arrays have one entry per sample; `errors` and the lists may be null.

    /// Sorts the samples into boxes, activates those that need work and returns how many boxes there are.
    int BuildBoxes(int phase, Boxes& boxes, int& nbInside, double& maxError, double& squareSum, const float* errors,
                   short level, KIVRawColldouble* errorList);
    /// Marks what each active box proposes. The lists receive the samples that leave and those that replace them.
    /// Returns the number of samples within tolerance, or -666 when there is no box.
    int ComputeStats(int& toInsert, int& toMove, int& changed, int phase, const float* errors, double* info,
                     short level, KIVRawCollint* leaving, KIVRawCollint* entering);
    /// Halves the cells along their long axes when the phase is a new one.
    int UpdateCuttingStep(int phase, unsigned char commit);
    /// Gives up the worst samples outside the subset, up to `limit` with those to filter. Null tolerances mean 0.01.
    int UpdateFilter(int limit, const float* errors, const float* tolerances);
    /// From level 4, drops the candidates that are too close to the subset or to each other, and counts the others.
    int CandidatDecimation(int& ioNbPointsToInsert);
    /// From level 4, chooses the least spacing and makes a grid, which must be null on entry, of the points that stay.
    int ToolsForDecimation(std::shared_ptr<KIVMarshPixellisation>& grid, double& filter, int nbCandidates,
                           double factor);
    /// Call this after each change of the subset, before DistanceFromSubSet.
    int InitializeDistanceFromSubSet();
    /// The distance from a sample to the nearest subset point, at most its bound A.
    int DistanceFromSubSet(int sample, double& distance) const;
    /// Adds the error of every sample to the maximum, to the list and, when above the threshold, to the count.
    int EvalFunc(double& maxError, KIVRawColldouble& errors, double threshold, int& count);
    /// The cell of a sample.
    int GetIndexInBigBox(int sample, int phase, int cell[3]) const;
    /// By decreasing error.
    static int SortBoxes(int n, KIVInterp3DBox* boxes);
    static KIVInterp3DBox* ExistsBoxInList(const Cell& cell, const KIVInterp3DBoxHashTable& table);
    /// The box that faces this one across the middle of axis 0, 1 or 2, or null.
    KIVInterp3DBox* HasMirror(const KIVInterp3DBox& box, int axis, int phase,
                              const KIVInterp3DBoxHashTable& table) const;
    /// From the box's subset sample to the nearest one in a box that touches it; 0 when it has none.
    double FindDistInAdjacentBoxes(const KIVInterp3DBox* box, const KIVInterp3DBox* boxes, int n) const;

    // Filled by the client; only the frame is required.
    std::vector<KIVMathPoint> _frame; ///< 8 corners around the samples; see KIVInterp3DBox::Edge
    KIVRawCollint _excludedPoints;    ///< samples that no box takes
    double _filterRadius;
    double _radiusMax;
    double _referenceRatio = 0;         ///< the share of samples within tolerance to beat
    std::vector<float> _distanceBoundA; ///< per sample; decimation drops a candidate with a small bound
    std::vector<float> _distanceBoundB;
    short _boxLevel = 0;
    bool _recordRefined = false; ///< whether EvalFunc lists the samples that it counts

    // Kept by the engine.
    KIVRawCollint _refinedPoints;
    std::array<int, 3> _cuts{1, 1, 1}; ///< an axis has 2^cut cells; one whose cut is 0 stays whole
    double _cellScale = 1;
    double _currentRatio = 0;
    double _allowedShareOut;
    int _step = 1;
    int _nbDifficult = 0;
    int _insertSize = 0;

private:
    static constexpr int kMaxStep = 21;
    static constexpr short kClampingLevel = 3;
    static constexpr short kDecimationLevel = 4;

    struct Proposal;

    bool HasFrame() const { return _frame.size() >= 8; }
    bool HasSamples() const { return Covers(_positions, 3) && Covers(_tolerances) && Covers(_statuses); }
    KIVMathPoint PositionOf(int sample) const {
        return KIVMathPoint(KIVMathVector(&_positions[3 * std::size_t(sample)]));
    }
    int NbCells(int axis) const { return 1 << _cuts[axis]; }
    int NbAllowedOut() const;

    bool IsRepeating(int phase);
    bool RetryInterpolation(double shareInside);
    void RecordProgress(double shareInside);
    bool StartPerturbation(int phase, const Proposal& proposal);
    int PlanInsertions(int phase, Proposal& proposal, std::span<const float> errors);
    void KeepWorstCandidates(int count, std::span<const float> errors);
    double EffectiveError(int sample, double error, double radius) const;
    void MarkDifficult(std::span<const int> samples, const float* tolerances);
    double DecimationFilter(int nbCandidates, double factor) const;

    std::vector<bool> ExcludedFlags() const;
    void OfferSample(KIVInterp3DBox& box, int sample, const KIVMathPoint& optimalPoint) const;
    void ActivateWorstBoxes(Boxes& boxes, double smallestTolerance) const;
    void ActivateCrowdedBoxes(Boxes& boxes, int phase) const;
    bool Propose(const KIVInterp3DBox& box);
    std::vector<Cell> ProposeChanges(const Boxes& boxes, const float* errors, short level, Proposal& proposal);
    int RefineAround(const std::vector<Cell>& cells, Boxes& boxes);
    Proposal Survey(int phase, const float* errors, double* info, short level);
    void Report(const Proposal& proposal, double maxError, double squareSum, double* info);

    double _percentMin;
    short _level = 0;
    bool _interpolationMode = false;
    bool _smallResiduals = true;
    bool _perturbationPass = false;
    bool _retryArmed = false;
    int _sameStepCount = 0;
    int _nbFilterAll = 0;
    int _insertSizeBound = 0;
    double _jValue = 0;
    double _maxErrorAtCurrentStep = 0;
    KIVRawCollint _ignoredPoints;
    std::vector<int> _goodSubSet;
    std::vector<KIVMathVector> _goodValues;
    // Never changed once made, so copies of the engine share them.
    std::shared_ptr<const float[]> _smoothDeviations;
    std::shared_ptr<const KIVMarshPixellisation> _pixellisation;
    double _pixelSize;
};
