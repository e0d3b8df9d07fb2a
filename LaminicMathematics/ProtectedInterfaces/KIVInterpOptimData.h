#pragma once

#include "KIVMathConstants.h"
#include "KIVRawColl.h"

#include <vector>

/// The history of a search for the best blend between two sets of 3-D points, those of alpha = 0 and of alpha = 1.
///
/// For each trial alpha call GetPointsForAlpha, judge the points, and record the verdict with AddInfo; then read the
/// optimum. Trials count from 1, and point sets are 3 n doubles. Operations that return an int give 0 on success. One
/// object serves one thread at a time; it writes its history to the trace stream when it is destroyed.
class KIV_EXPORT KIVInterpOptimData {
public:
    /// The two point sets, which may be null, stay the caller's and must outlive the object and its copies. A point
    /// that moves no more than the threshold between them counts as still.
    KIVInterpOptimData(int n, double targetRatio, double threshold, const double* points0, const double* points1);
    KIVInterpOptimData(const KIVInterpOptimData&) = default;
    KIVInterpOptimData& operator=(const KIVInterpOptimData&) = default;
    virtual ~KIVInterpOptimData();

    /// Records a trial, and copies its points, if given, when it becomes the optimum.
    ///
    /// A ratio below 1 is valid. Until a valid trial comes, the ratio nearest to the target wins, with the exceptions
    /// of SetRefRatio and SetChkEnergy; from then on, the valid trial of least energy. With both point sets, an alpha
    /// of 1 or more never wins. A trial whose ratio or energy is not finite never wins, and any other wins while there
    /// is no optimum. Returns 666 when a trial would win with points to keep and n < 1: it then does not win. Every
    /// trial enters the history all the same, so that the caller's i-th trial is trial i.
    int AddInfo(double alpha, double ratio, const double* points, int nbKO, double energy, double delta);

    int NbRecords() const { return _history.Size(); }
    /// Returns 666 when there is no such trial.
    int GetInfo(int i, double& alpha, double& ratio, int& nbKO) const;
    /// Both raise KIVStandard_Error when there is no such trial.
    double GetEnergy(int i) const { return _history[i].energy; }
    double GetDelta(int i) const { return _history[i].delta; }

    /// The points of the last optimum that came with points, or null. They stay the object's.
    const double* GetOptimizedPoints() const { return _optimizedPoints.empty() ? nullptr : _optimizedPoints.data(); }
    /// 0 while there is no optimum.
    int GetIndexSolution() const { return _indexSolution; }

    double GetRatioTarget() const { return _targetRatio; }
    int SetTargetRatio(double ratio);
    /// Before a valid trial, a ratio below `ratio - tolerance` wins. Until there has been one, so does a ratio below
    /// `ratio + tolerance` that lowers the energy.
    int SetRefRatio(double ratio, double tolerance);
    /// From now on a trial that is not valid never wins when it raises the energy.
    int SetChkEnergy();
    /// A value that is only kept for the client.
    void SetModeEvaluation(int mode) { _modeEvaluation = mode; }
    int GetModeEvaluation() const { return _modeEvaluation; }

    /// Gives (1 - w) P0 + w P1, with w = alpha; the array lasts until the next call. Returns 33 without both point
    /// sets, and 666 when n < 1 or the blend is not finite; `points` is then null.
    int GetPointsForAlpha(double alpha, const double*& points);

    /// From now on w = alpha^e, where e is the displacement of the point over the median of those that move, kept
    /// between 1/20 and 20: points that move far set out late. Returns 666 without both point sets.
    int SetParabolic();

    /// Writes the history to the trace stream.
    void Dump() const;

private:
    struct Trial {
        double alpha = 0;
        double ratio = KIVMathInfinite;
        double energy = KIVMathInfinite;
        double delta = 0;
        int nbKO = 0;
    };

    bool HasBothSets() const { return _points0 && _points1; }
    bool IsValid() const { return _optimum.ratio < 1; }
    bool Accept(const Trial& trial);

    int _nbPoints;
    double _targetRatio;
    double _threshold;
    const double* _points0;
    const double* _points1;
    KIVRawColl<Trial> _history;
    Trial _optimum;
    int _indexSolution = 0;
    std::vector<double> _optimizedPoints;
    std::vector<double> _exponents;
    std::vector<double> _blendedPoints;
    double _referenceRatio = 0;
    double _referenceTolerance = 0;
    int _modeEvaluation = 0;
    bool _crossed = false;
    bool _checkEnergy = false;
};
