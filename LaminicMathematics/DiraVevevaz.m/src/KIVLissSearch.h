#pragma once

#include "KIVLissByOneBezier.h"
#include "KIVLissKnots.h"
#include "KIVRpxAppParCurves_GradientFit.h"

#include <optional>

/// The settings of a smoother. A search may raise the degree and refine the knots.
struct KIVLissSettings {
    struct End {
        double tangentScale = 1;
        bool isScaledToLeg = false;
    };

    int degree = 0;
    double tol3d = 0;
    double tol2d = 0;
    int nbIterations = 0;
    bool isDegreeFixed = false;
    bool searchesDegree = true;
    bool boundsMaxError = false;

    bool usesTangency = false;
    End first = {};
    End last = {};

    KIVLissKnots knots = {};
    int nbKnots = 0; ///< those stored, or those that the method is to place
    std::optional<int> knotMethod = {};
    bool refinesKnots = false;
    int maxNbSpans = 0;
    bool filtersKnots = false;
};

/// The curve that a search retains. Nothing of it lies in the stack arena.
struct KIVLissResult {
    KIVRpxAppParCurves_MultiCurve poles;
    int degree = 0;
    KIVLissKnots knots;
    std::vector<double> parameters;
    double maxError = KIVLissByOneBezier::kNoError;
    double averageError = KIVLissByOneBezier::kNoError;
    int worstPoint = 0;
    bool meetsTolerance = false;
};

/// One run of a smoother: the search for a Bezier degree, then, if need be, for B-spline knots.
class KIVLissSearch {
public:
    /// The samples must be such as can be fitted. Both are referred to.
    KIVLissSearch(const KIVLissSamples& samples, KIVLissSettings& settings, bool hasNewerKnots);

    /// Nothing when no fit had a solution.
    std::optional<KIVLissResult> Run();

private:
    struct DegreeRange {
        int IterationsEach(int nbIterations) const;

        int low;
        int high;
    };

    int ConstraintCode(int point) const;
    int NbConditions() const;
    bool IsMet() const { return _result && _result->meetsTolerance; }
    KIVLissKnots EndKnots(int degree) const;
    void ResetParameters();
    /// Makes a fit the result, unless it misses the tolerance and the result meets it. Returns whether it meets it.
    bool Take(const KIVRpxAppParCurves_GradientFit& fit, const KIVRpxAppParCurves_MultiCurve& curve,
              KIVLissKnots knots);

    DegreeRange BezierDegrees(bool isFixed) const;
    void SearchBezier();
    bool FitBezier(int degree, int nbIterations);
    void FallBackOnChord();

    int SplineDegree() const;
    void SearchSplines();
    void RefineKnots();
    /// The stored knots, made to cover the parameters and to stop at that of a constrained end.
    KIVLissKnots CoveringKnots() const;
    /// The candidates, coarse to fine; none when there is no interior one. Starts again from the given parameters.
    std::vector<KIVLissKnot> PrepareKnotSearch();
    void SearchKnotsLinearly();
    void SearchKnotsByBisection();
    /// Fits with the first `count` of the ordered knots and the last one.
    bool FitWithKnots(const std::vector<KIVLissKnot>& ordered, int count);
    bool FitSpline(KIVLissKnots knots, int degree, int nbIterations);

    const KIVLissSamples& _samples;
    KIVLissSettings& _settings;
    bool _filtersKnots;
    KIVRpxAppDef_MultiLine _line;
    Handle_KIVRpxAppParCurves_HArray1OfConstraintCouple _couples;
    KIVmath_Vector _parameters; // each fit starts from those that the one before it left
    std::optional<KIVLissResult> _result;
};
