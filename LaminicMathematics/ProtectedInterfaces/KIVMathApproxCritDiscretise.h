#pragma once

#include "KIVDiscrPoint.h"
#include "KIVMathApproxCriterion.h"
#include "KIVMathApproxCuttingByWeightDistribution.h"
#include "KIVRawColl.h"
#include "KIVTolerance.h"

/// Passes a patch that comes closer than their tolerances to all the points whose parameters it covers.
///
/// Call AddPoint and set the modes, both 0 at first, then hand it to KIVMathApproxXY::SetCriterion. One object serves
/// one approximation at a time.
class KIV_EXPORT KIVMathApproxCritDiscretise : public KIVMathApproxCriterion {
public:
    /// The maxima before any patch was tested.
    static constexpr double kNotMeasured = 6.66e55;

    /// See CreateCritDiscretise.
    KIVMathApproxCritDiscretise(const KIVTolerance& tolerance, KIVMathApproxCuttingByWeightDistribution* u,
                                KIVMathApproxCuttingByWeightDistribution* v)
        : _tolerance(tolerance), _weightsU(u), _weightsV(v) {}

    /// Both store any value and return 0.
    int SetCheckMode(int mode) override;
    int SetCutMode(int mode) override;

    /// Reads exactly three functions. Measures nothing and answers true when one is null or the patch has no width.
    /// A target that is not a number is infinitely far.
    bool IsSatisfied(int nbFunctions, const double U[2], const double V[2], KIVMathFunctionXY** functions,
                     double margin, double* worstU, double* worstV) override;

    double GetMaxError() override { return _maxError; }
    double GetMaxErrorRatio() override { return _maxErrorRatio; }
    int GetCheckMode() override { return _checkMode; }
    int GetCutMode() override { return _cutMode; }

    /// Only points of order 0 are ever tested.
    virtual void AddPoint(const KIVMathPoint2D& uv, const KIVMathPoint& xyz, int order, const double& tolerance);
    /// Forgets the points and clears the counters. Returns 0.
    virtual int ResetPoints();
    /// Point i, from 1, even a forgotten one that was not yet overwritten. Returns 0, or raises KIVStandard_Error when
    /// there never was one.
    virtual int GetPoint(KIVMathPoint& xyz, double& tolerance, int i);
    virtual int NbPoints() { return _nbPoints; }

    /// \name Counters for the caller's own use
    /// \{
    virtual int GetCounterA() { return _counterA; }
    virtual int GetCounterB() { return _counterB; }
    virtual void IncrementCounterA() { ++_counterA; }
    virtual void IncrementCounterB() { ++_counterB; }
    /// \}

private:
    struct Place {
        KIVMathPoint2D uv;
        int point;
    };

    void SortPlaces();
    std::vector<int> PointsInside(const double U[2], const double V[2], double margin);
    void SetWeightThresholds();

    KIVTolerance _tolerance;
    double _maxError = kNotMeasured;
    double _maxErrorRatio = kNotMeasured;
    KIVRawColl<KIVDiscrPoint> _points;
    std::vector<Place> _placesByU; // of the points to be tested; emptied when they change
    KIVMathApproxCuttingByWeightDistribution* _weightsU;
    KIVMathApproxCuttingByWeightDistribution* _weightsV;
    int _counterA = 0;
    int _counterB = 0;
    int _nbPoints = 0;
    int _checkMode = 0;
    int _cutMode = 0;
};

/// A criterion without points, which the caller deletes; null when memory runs out.
///
/// \param tolerance Copied. A patch narrower than its epsilon passes without being measured.
/// \param u, v When both are given and the cut mode is 1, they receive the errors of each patch tested. They stay the
/// caller's and must outlive the criterion.
KIV_EXPORT KIVMathApproxCritDiscretise* CreateCritDiscretise(const KIVTolerance& tolerance,
                                                             KIVMathApproxCuttingByWeightDistribution* u,
                                                             KIVMathApproxCuttingByWeightDistribution* v);
