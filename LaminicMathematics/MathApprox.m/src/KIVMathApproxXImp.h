/*
 * Approximates a function of one parameter by a piecewise polynomial curve, for several subspaces
 * of dimension 2 and 3 at once. The setters store the limits, Perform runs the computation and the
 * getters read the outcome. In between, a list of segments holds coefficients in powers of a
 * parameter on [-1, 1], and a conversion turns that list into knots and poles. The curve pointer
 * doubles as the mark of success, since IsDone tests nothing else.
 */
#pragma once

#include "KIVConvert_CompPolynomialToPoles.h"
#include "KIVMathApproxDichoCutting.h"
#include "KIVMathApproxX.h"
#include "KIVMathSimpleApprox.h"

/// Reads the caller's function of one parameter.
class KIVMathApproxEvaluatorFunctionX final : public KIVMathApproxEvaluator {
public:
    // The ends of the interval are copied, so the caller's interval may go away, but the function
    // is held by pointer and must outlive this object.
    KIVMathApproxEvaluatorFunctionX(KIVMathApproxFunctionX* function, const KIVMathInterval& interval)
        : _function(function), _interval{interval.low, interval.high} {}

    // The function takes its scalars by address, so the two by-value parameters serve as the
    // storage it reads. Its return code is passed on unchanged.
    int Evaluate(int nbParams, int derivOrder, double* params, double* results) override {
        return _function->Evaluate(_interval, &nbParams, params, &derivOrder, results);
    }

private:
    KIVMathApproxFunctionX* _function;
    double _interval[2];
};

class KIVMathApproxXImp final : public KIVMathApproxX {
public:
    KIVMathApproxXImp(const KIVMathInterval& interval, KIVMathApproxFunctionX* iFunc);

    int SetTolerance(int dimension, int index, double tolerance) override;
    int SetContinuity(int continuity) override;
    int SetDegree(int maxDegree, int maxSegments, int code) override;
    void SetCutting(KIVMathApproxCutting* cutting) override { _cutting = cutting; }
    int Perform() override;
    bool IsDone() override { return _curve != nullptr; }
    int GetResult(int dimension, int index, int& degree, int& nbKnots, int& nbPoles, double* knots, int* multiplicities,
                  double* poles) override;
    double GetMaxError(int dimension, int index) override;

private:
    struct Segment {
        KIVMathInterval range;
        int degree;
        std::vector<double> powers; // on [-1, 1], with room for the maximum degree
        KIVTColStd_Array1OfReal errors;
        int continuityBefore = 0;
    };

    int NbSubSpaces(int dimension) const { return dimension == 2 ? _nb2d : dimension == 3 ? _nb3d : 0; }
    int TotalDimension() const { return 2 * _nb2d + 3 * _nb3d; }
    /// The number, from 1, of a subspace among all of them; raises KIVStandard_Error when there is no such.
    int SubSpace(int dimension, int index) const;
    // The offset, from 0, of a subspace's first component when all components lie in one row. Each
    // earlier subspace counts 2, and each earlier one of dimension 3 counts 1 more. With two
    // subspaces of each kind, subspace 4 starts at 2 * 3 + (3 - 2) = 7, which is 2 + 2 + 3.
    int FirstComponent(int subspace) const { return 2 * (subspace - 1) + std::max(subspace - 1 - _nb2d, 0); }

    int Approximation(std::vector<Segment>& segments);
    bool IsWithinTolerance(const KIVTColStd_Array1OfReal& errors) const;
    KIVTColStd_Array1OfReal ErrorsAt(const KIVMathSimpleApprox& approx, int degree) const;
    int LoneSegmentDegree(const KIVMathSimpleApprox& approx) const;
    void ComputeKnotContinuity(Segment& before, Segment& after) const;
    int ConvertToPoles(const std::vector<Segment>& segments);

    int _nb2d = 0;
    int _nb3d = 0;
    // These three list the subspaces of dimension 2, then those of dimension 3.
    KIVTColStd_Array1OfInteger _dimensions{1, 0};
    // Bounds of 1 and 0 make an empty array, so there is no tolerance to read until the array is
    // given its real size.
    KIVTColStd_Array1OfReal _tolerances{1, 0};
    KIVTColStd_Array1OfReal _maxErrors{1, 0};
    bool _hasNegativeCount = false;
    KIVMathInterval _interval;
    int _continuity = 2;
    int _maxDegree = 14;
    int _maxSegments = 16;
    int _precisionCode = 1;
    KIVMathApproxCutting* _cutting = nullptr;
    KIVMathApproxDichoCutting _defaultCutting;
    KIVMathApproxEvaluatorFunctionX _evaluator;
    std::unique_ptr<KIVConvert_CompPolynomialToPoles> _curve;
};
