/*
 * Gathers a smoother's input through setters and answers the getters from the last stored result.
 * The setters fill two groups, the borrowed samples and the settings, which are the two things a
 * KIVLissSearch is built from. The error getters can be called at any time, since they fall back
 * on fixed values while no result is held.
 */
#pragma once

#include "KIVLissSearch.h"

/// Holds the settings and the result of a smoother; the data of the fits lives only as long as a run.
class KIVLissByOneBezierImp final : public KIVLissByOneBezier {
public:
    KIVLissByOneBezierImp(KIVLissSamples samples, KIVLissSettings settings);
    ~KIVLissByOneBezierImp() override;

    void Run() override;
    void SetSoftwareConfiguration(KIVSoftwareConfiguration* configuration) override { _configuration = configuration; }

    // Only the pointer is kept, so the array must outlive its use; entry 0 belongs to point 1,
    // whatever the range.
    void SetParameters(double* parameters) override { _samples.parameters = parameters; }
    void SetPointRange(int first, int last) override;
    void SetPointSet(int set, KIVMathSetOfPointsND* points, int* orders) override;

    void SetFixedDegree(int degree) override { SetDegree(degree, true); }
    void SetMaxDegree(int degree) override { SetDegree(degree, false); }
    void SetDegreeSearch(unsigned char isOn) override { _settings.searchesDegree = isOn; }
    void SetTolerance3d(double tolerance, int mode) override;
    void SetTolerance2d(double tolerance, int mode) override;
    void SetNbIterations(int nbIterations) override { _settings.nbIterations = nbIterations; }

    // The two numbers are ignored. The flag lets an end's order count beyond "on the curve": with
    // it off, an end of order 2 imposes one condition, with it on three.
    void SetTangencyMode(double, double) override { _settings.usesTangency = true; }
    // For a set that has an array here, the array takes precedence over vectors set one by one.
    void SetTangents(double** tangents) override { _samples.tangents.Borrow(tangents); }
    void SetCurvatures(double** curvatures) override { _samples.curvatures.Borrow(curvatures); }
    void SetNoConstraint(int set, int point) override { SetOrder(set, point, KIVLissSamples::kFree); }
    void SetPassConstraint(int set, int point) override { SetOrder(set, point, KIVLissSamples::kOnCurve); }
    void SetTangencyConstraint(int set, int point, double tangent[3], double scale) override;
    void ModifyTangent(int set, int point, double tangent[3], double scale) override {
        SetTangencyConstraint(set, point, tangent, scale);
    }
    void SetCurvatureConstraint(int set, int point, double curvature[3]) override;
    void SetEndTangentScaling(unsigned char first, unsigned char last) override;
    void ClearConstrainedPoints() override {}

    void SetKnots(int count, double* knots, int* mults) override;
    void SetKnotsMethod(int method, int count) override;
    void SetKnotRefinement(unsigned char isOn) override { _settings.refinesKnots = isOn; }
    // Above 0, this makes the refinement repeat and bisect over the knots; at 0 there is one
    // refinement with a linear search.
    void SetMaxNbSpans(int nbSpans) override { _settings.maxNbSpans = nbSpans; }
    void SetKnotFilter(unsigned char isOn) override { _settings.filtersKnots = isOn; }

    void GetResult(int set, int& dim, int& degree, int& nbPoles, double*& poles, int& nbKnots, double*& knots,
                   int*& mults) override;
    double GetMaxError() override { return _result ? _result->maxError : kNoError; }
    double GetAverageError() override { return _result ? _result->averageError : kNoError; }
    int GetWorstPoint() override { return _result ? _result->worstPoint : 0; }
    void GetParameters(double*& parameters) override;

private:
    void SetDegree(int degree, bool isFixed);
    /// False when there is no such point.
    bool SetOrder(int set, int point, int order);
    void StoreKnots(KIVLissKnots knots);

    KIVLissSamples _samples;
    KIVLissSettings _settings;
    const KIVSoftwareConfiguration* _configuration = nullptr;
    // Empty as long as there is no curve to report.
    std::optional<KIVLissResult> _result;
};
