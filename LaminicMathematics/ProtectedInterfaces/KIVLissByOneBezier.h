#pragma once

#include "KIVMathSetOfPointsND.h"
#include "KIVSkillValue.h"
#include "KIVSoftwareConfiguration.h"
#include "KIVTolerance.h"
#include "KIVZMDVirtual.h"

/// Smooths ordered point sets by least squares: one curve per set, all with the same degree, knots and parameters.
///
/// Run looks for the lowest degree at which one Bezier curve meets the tolerance. When there is none, and knots were
/// given or may be chosen, it looks for the fewest knots with which a B-spline of degree 3 or more does. A fit moves
/// the parameters of the points towards their projections on the curve, and the next fit starts from the moved ones: to
/// avoid that drift, fix the degree. The result may miss the tolerance, so read its error.
///
/// Create with KIVCreateLissByOneBezier, call any setters, Run, read the results, and free with Remove. Settings and
/// runs may alternate; a run leaves the degree that it had to raise and the knots that it refined as settings of the
/// next. Sets and points are numbered from 1, and every array that has an entry per point covers the whole set,
/// whatever the range. All arrays but the knots stay the caller's, are read at each Run and must outlive the operator.
///
/// Each point of each set has an order: -1 free, 0 on the curve, 1 with its tangent too, 2 with its second derivative
/// too. Only those of the two ends act, and the first set's stand for all. An end falls back to a lower order unless
/// every set has that order and its vector there.
///
/// The operator shares the stack arena (see KIVToolkit_MemoryReset) with the rest of the math kernel, which serves one
/// thread at a time.
class KIV_EXPORT KIVLissByOneBezier : public KIVZMDVirtual {
public:
    /// GetMaxError and GetAverageError without a result.
    static constexpr double kNoError = -99.0;

    /// When the input is null, incoherent or not finite, or determines no curve, traces a report and leaves no result.
    /// Raises KIVStandard_Error when the arena cannot hold the problem.
    virtual void Run() = 0;

    /// Keeps the pointer, without a reference. From KIVZMDVersionLevel_ZMDL18SP4HF1 on, the knot filter is always on.
    virtual void SetSoftwareConfiguration(KIVSoftwareConfiguration* configuration) = 0;

    /// \name Points
    /// \{
    /// One per point, increasing.
    virtual void SetParameters(double* parameters) = 0;
    virtual void SetPointRange(int first, int last) = 0;
    /// Replaces an entry of the caller's array of sets and, unless null is given, of orders.
    virtual void SetPointSet(int set, KIVMathSetOfPointsND* points, int* orders) = 0;
    /// \}

    /// \name Degree and tolerance
    /// \{
    /// A degree above 1 that the points cannot determine, or that is below the number of end conditions, starts a
    /// search up to the highest degree that they can; in the second case, up to 50 at most.
    virtual void SetFixedDegree(int degree) = 0;
    /// The search starts at the number of end conditions, even when that is higher. Above a degree of about 20,
    /// rounding makes the fits worse rather than better: use knots instead.
    virtual void SetMaxDegree(int degree) = 0;
    /// On by default. Off, each fit is made at the degree setting alone, and without iterations.
    virtual void SetDegreeSearch(unsigned char isOn) = 0;
    /// Mode 1 bounds the largest 3-D distance; any other, the default, bounds the average distance of all sets.
    virtual void SetTolerance3d(double tolerance, int mode) = 0;
    /// Tells a fit when to stop moving the parameters, and in mode 1 bounds the largest distance when every set is 2-D.
    /// There is one mode for both tolerances.
    virtual void SetTolerance2d(double tolerance, int mode) = 0;
    /// The BFGS iterations on the parameters, shared among the degrees of a search. BFGS holds a dense matrix of
    /// points x points: 800 MB for 10,000 points, and more than the arena can give above about 16,000.
    /// The parameter of a free end moves too. All stay between the ends of the curve, but need not keep their order.
    virtual void SetNbIterations(int nbIterations) = 0;
    /// \}

    /// \name End conditions
    /// The setters of one point do nothing outside the range. They write into the caller's orders, and into the
    /// caller's vectors when there are any.
    /// \{
    /// Makes orders 1 and 2 act; until then they count as 0. The arguments have no effect.
    virtual void SetTangencyMode(double, double) = 0;
    /// Per set, three numbers per point, of which a 2-D set uses two: first derivatives by the parameter.
    virtual void SetTangents(double** tangents) = 0;
    /// The same for second derivatives.
    virtual void SetCurvatures(double** curvatures) = 0;
    virtual void SetNoConstraint(int set, int point) = 0;
    virtual void SetPassConstraint(int set, int point) = 0;
    /// The scale multiplies the tangents of that end in a Bezier fit; B-spline fits ignore it.
    virtual void SetTangencyConstraint(int set, int point, double tangent[3], double scale) = 0;
    /// The same as SetTangencyConstraint.
    virtual void ModifyTangent(int set, int point, double tangent[3], double scale) = 0;
    /// Keeps the point's tangent.
    virtual void SetCurvatureConstraint(int set, int point, double curvature[3]) = 0;
    /// Replaces the scale of an end so that its tangent is the end leg of the Bezier control polygon.
    virtual void SetEndTangentScaling(unsigned char first, unsigned char last) = 0;
    /// Changes no result: each Run finds the constrained points afresh, from the orders.
    virtual void ClearConstrainedPoints() = 0;
    /// \}

    /// \name Knots
    /// \{
    /// Copies the candidate knots. Fewer than 3 forget the knots, as do, with a report, knots that do not increase or a
    /// multiplicity below 1. Interior multiplicities are limited to the degree less 2. Run moves an end knot to the
    /// parameter of its end point when it falls short of it or that end is constrained, dropping the knots it passes.
    virtual void SetKnots(int count, double* knots, int* mults) = 0;
    /// Has `count` candidate knots placed evenly (method 1), by the curvature of the first set (2), or by its curvature
    /// and spacing (3); another method takes the knots already set. Fewer than 3 forget the knots.
    virtual void SetKnotsMethod(int method, int count) = 0;
    /// Lets Run halve the spans when the knots do not suffice: once, or up to SetMaxNbSpans.
    virtual void SetKnotRefinement(unsigned char isOn) = 0;
    /// 0, the default, for no limit.
    virtual void SetMaxNbSpans(int nbSpans) = 0;
    /// Drops the knots that leave a span with 5 points or fewer, or with less than its share under SetMaxNbSpans.
    virtual void SetKnotFilter(unsigned char isOn) = 0;
    /// \}

    /// \name Results
    /// \{
    /// The curve of a set: nbPoles * dim coordinates, pole by pole, and the distinct knots, which for a Bezier curve
    /// are the first and last parameter. The caller frees the three arrays with delete[]. Without a result the counts
    /// are 0 and the arrays null; with one, a set that does not exist raises KIVStandard_Error.
    virtual void GetResult(int set, int& dim, int& degree, int& nbPoles, double*& poles, int& nbKnots, double*& knots,
                           int*& mults) = 0;
    /// The largest distance from a point to its curve at its parameter, over the 3-D sets when there are any. Also
    /// kNoError for degree 1 between two constrained ends, where nothing is fitted.
    virtual double GetMaxError() = 0;
    /// The mean, over the points, of the largest distance among the sets.
    virtual double GetAverageError() = 0;
    /// The number in the sets of the point farthest from its curve; 0 without a result.
    virtual int GetWorstPoint() = 0;
    /// Fills the caller's buffer with the fitted parameter of each point of the range: on [0, 1] for a result with two
    /// knots, on the knots for any other. When the operator has no parameters or no valid range, frees the buffer with
    /// delete[] and sets it to null.
    virtual void GetParameters(double*& parameters) = 0;
    /// \}
};

/// A smoother of points `first` to `last` of the sets, the 3-D ones first, with one array of orders per set. `degree`
/// is the highest of the search and `tolerance` serves both dimensions. The caller owns it; null when memory runs out.
KIV_EXPORT KIVLissByOneBezier* KIVCreateLissByOneBezier(const KIVTolerance& modelTolerance, int nb3dSets, int nb2dSets,
                                                        KIVMathSetOfPointsND** sets, int first, int last, int** orders,
                                                        double* parameters, int degree, double tolerance,
                                                        int nbIterations, KIVSkillValue skill);

/// Deletes the smoother, if any, which resets the stack arena, and sets the pointer to null.
KIV_EXPORT void Remove(KIVLissByOneBezier*& smoother);
