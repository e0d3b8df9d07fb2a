/*
 * Runs the smoother, the polynomial conversions, surface interpolation and the small matrix
 * solvers on data made from the input's points. Each run function lays the points out in the form
 * its operator takes, checks the operator's own sign of failure, and returns the results as one
 * list. Bad coordinates also reach parameters, joints and knots by way of ChordLengths. All rows
 * share one arena, so none of them may run at the same time as another.
 */
#include "KIVBSplSLib.h"
#include "KIVConvert_CompPolynomialToPoles.h"
#include "KIVConvert_GridPolynomialToPoles.h"
#include "KIVPLib.h"
#include "KIVToolkit_Memory.h"
#include "KIVmath.h"
#include "KIVmath_HouseholderSolver.h"
#include "KIVmath_LUSolver.h"
#include "KIVmath_ProfileLDLt.h"
#include "Smoothing.h"
#include "Sweep.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

using support::Smoothing;

// Copies the items, so it can be given a temporary, as InvertByLU does.
template <class Array>
std::vector<double> Listed(const Array& array) {
    return {array.Items().begin(), array.Items().end()};
}

/// The lengths along the polyline through the points, from 0.
std::vector<double> ChordLengths(const Input& input) {
    // The points (0, 0, 0), (3, 4, 0) and (3, 4, 1) give 0, 5 and 6. A duplicate repeats a length,
    // and a NaN carries on into every later one.
    std::vector<double> lengths;
    for (int i = 0; i < input.Count(); ++i)
        lengths.push_back(i == 0 ? 0 : lengths.back() + (input.points[i] - input.points[i - 1]).Norm());
    return lengths;
}

// The smoother

enum class Ends { Free, Passed, Tangent };

// A knotMethod of 0 turns refinement off, 1 turns it on with the method left as it is, and a
// higher number also selects that method. Ends::Passed adds no call for the end points, so they
// keep the smoother's default.
Outcome Smooth(const Input& input, Ends ends, int knotMethod) {
    const auto curve = [&](double t) {
        // Picks the point nearest to the fraction t of the list: with 64 points, t = 0.5 gives
        // 31.5, rounded to index 32. A single point is used whatever t is. Subtracting the default
        // point turns the position into a vector.
        return input.points[input.Count() > 1 ? std::lround(t * (input.Count() - 1)) : 0] - KIVMathPoint();
    };
    Smoothing smoothing({curve, curve}, input.Count(), 5, 0.05 * input.size, 1);
    // Chord lengths carry the bad numbers into the parameters; with free ends they reach the points alone.
    if (ends != Ends::Free) std::ranges::copy(ChordLengths(input), smoothing.parameters.begin());
    double tangent[] = {1, 0, 0};
    smoothing->SetTangencyMode(1, 1);
    // Sets and points are numbered from 1, so these are the first and last point of both sets.
    for (const int set : {1, 2})
        for (const int point : {1, input.Count()}) {
            if (ends == Ends::Free) smoothing->SetNoConstraint(set, point);
            if (ends == Ends::Tangent) smoothing->SetTangencyConstraint(set, point, tangent, 1);
        }
    smoothing->SetNbIterations(2);
    smoothing->SetKnotRefinement(knotMethod != 0);
    smoothing->SetMaxNbSpans(8);
    if (knotMethod > 1) smoothing->SetKnotsMethod(knotMethod, 5);
    smoothing->Run();
    // Run returns nothing that is checked here; a missing result shows in the empty poles.
    if (smoothing.Result().poles.empty()) return kRefused;

    std::vector<double> values = smoothing.FittedParameters();
    values.insert(values.end(), {smoothing->GetMaxError(), smoothing->GetAverageError()});
    for (const auto& more : {smoothing.Result(1).poles, smoothing.Result(2).poles, smoothing.Result().knots})
        values.insert(values.end(), more.begin(), more.end());
    return values;
}

void MisuseSmoother(const Input&) {
    double vector[] = {1, 0, 0}, *noBuffer = nullptr;
    // A smoother without points or buffers: the calls on it must be tolerated, and the error must
    // keep its value for no result.
    KIVLissByOneBezier* empty =
        KIVCreateLissByOneBezier(KIVTolerance(), 1, 0, nullptr, 1, 5, nullptr, nullptr, 3, 1, 0, kRunAtOnce);
    empty->SetTangencyConstraint(1, 1, vector, 1);
    empty->SetPointSet(1, nullptr, nullptr);
    empty->GetParameters(noBuffer);
    EXPECT_EQ(empty->GetMaxError(), KIVLissByOneBezier::kNoError);
    Remove(empty);
    // The second removal through the same variable is part of the misuse.
    Remove(empty);

    const Smoothing smoothing({support::Helix(0.5)}, 20, 10, 1e-2);
    EXPECT_TRUE(smoothing.Result().poles.empty());
    // Points count from 1, so 0 names none of them before the first run.
    EXPECT_EQ(smoothing->GetWorstPoint(), 0);
    smoothing->SetSoftwareConfiguration(nullptr);
    smoothing->SetTangencyMode(1, 1);
    smoothing->SetTangents(nullptr);
    smoothing->SetTangencyConstraint(1, 1, nullptr, 1);
    smoothing->SetCurvatureConstraint(1, 20, nullptr);
    // This smoother has a single set, so set 2 does not exist, and asking for its result below
    // throws.
    smoothing->SetPassConstraint(2, 1);
    smoothing->SetKnots(4, nullptr, nullptr);
    smoothing->ClearConstrainedPoints();
    // None of the null or misplaced settings above may spoil the fit, which still has to stay
    // within 1e-2.
    smoothing->Run();
    EXPECT_LE(smoothing.MaxDistance(), 1e-2);
    EXPECT_THROW(smoothing.Result(2), KIVStandard_Error);
}

// The conversions

/// The polyline through the points, with their chord lengths for joints.
Outcome ConvertCurve(const Input& input) {
    // One point gives 0 segments and an empty input -1; the conversion receives these counts as
    // they are.
    const int nbSegments = input.Count() - 1;
    std::vector<double> coefficients, intervals, joints = ChordLengths(input);
    for (int i = 0; i < nbSegments; ++i) {
        const KIVMathVector p = input.points[i] - KIVMathPoint(), d = input.points[i + 1] - input.points[i];
        // Each segment is the polynomial p + t d for t from 0 to 1, constant term first. From (1,
        // 2, 3) to (2, 2, 3) it stores 1, 2, 3, 1, 0, 0, and t = 1 gives the second point.
        coefficients.insert(coefficients.end(), {p.x, p.y, p.z, d.x, d.y, d.z});
        intervals.insert(intervals.end(), {0, 1});
    }
    std::vector<int> mults(input.Count());
    // The temporary vector of coefficient counts, two for each segment, lives until the creating
    // statement ends.
    const std::unique_ptr<KIVCompPolynomialToPoles> conversion(
        CreateCompPolynomialToPoles(3, nbSegments, 1, mults.data(), std::vector(input.Count(), 2).data(),
                                    coefficients.data(), intervals.data(), joints.data()));
    std::vector<double> poles(3 * conversion->NbPoles());
    // Writes the joints and multiplicities back into the arrays, so the joints added below are
    // those of the result.
    if (conversion->GetResult(joints.data(), mults.data(), poles.data()) != 0) return kRefused;
    poles.insert(poles.end(), joints.begin(), joints.end());
    return poles;
}

void MisuseCurveConversion(const Input&) {
    const int counts[] = {2, 2};
    double values[] = {0, 1};
    // Null coefficients are turned down on creation, while a null output array is noticed only by
    // GetResult.
    EXPECT_THROW(CreateCompPolynomialToPoles(1, 1, 1, counts, counts, nullptr, values, values), KIVStandard_Error);
    KIVCompPolynomialToPoles* conversion = CreateCompPolynomialToPoles(1, 1, 1, counts, counts, values, values, values);
    EXPECT_THROW(conversion->GetResult(values, nullptr, values), KIVStandard_Error);
    Remove(conversion);
    Remove(conversion);
}

/// A strip of bilinear patches, with four points for the coefficients of each.
Outcome ConvertGrid(const Input& input) {
    // Points beyond a multiple of four belong to no patch: 64 points make 16 patches, and two
    // points make none.
    const int nbPatches = input.Count() / 4;
    std::vector<double> coefficients, uKnots = ChordLengths(input);
    for (const KIVMathPoint& p : input.points) coefficients.insert(coefficients.end(), {p.x, p.y, p.z});
    double unit[] = {0, 1};
    std::vector<int> uMults(nbPatches + 1), vMults(2);
    // The deleter hands the object back through Remove instead of deleting it.
    const auto remove = [](KIVGridPolynomialToPoles* conversion) { Remove(conversion); };
    // The extra two entries keep the vector of counts from being empty when there is no patch.
    const std::unique_ptr<KIVGridPolynomialToPoles, decltype(remove)> conversion(CreateGridPolynomialToPoles(
        nbPatches, 1, 1, 1, uMults.data(), vMults.data(), std::vector(2 * nbPatches + 2, 2).data(), coefficients.data(),
        unit, unit, uKnots.data(), unit));
    if (!conversion->IsDone()) return kRefused;
    std::vector<double> poles(3 * conversion->NbUPoles() * conversion->NbVPoles());
    conversion->GetResult(uKnots.data(), unit, uMults.data(), vMults.data(), poles.data());
    // There is a chord length for each point, but a strip has only one knot more than patches: 17
    // of the 64 lengths for 16 patches.
    poles.insert(poles.end(), uKnots.begin(), uKnots.begin() + nbPatches + 1);
    return poles;
}

void MisuseGridConversion(const Input&) {
    const int counts[] = {1, 1};
    double unit[] = {0, 1}, point[] = {1, 2, 3};
    EXPECT_THROW(CreateGridPolynomialToPoles(1, 1, 0, 0, counts, counts, nullptr, point, unit, unit, unit, unit),
                 KIVStandard_Error);
    EXPECT_THROW(KIVConvert_GridPolynomialToPoles(1, 1, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}), KIVStandard_Error);
    KIVGridPolynomialToPoles* conversion =
        CreateGridPolynomialToPoles(1, 1, 0, 0, counts, counts, counts, point, unit, unit, unit, unit);
    // Missing output buffers raise a different exception from the missing counts above.
    EXPECT_THROW(conversion->GetResult(nullptr, nullptr, nullptr, nullptr, nullptr), KIVMathInputError);
    Remove(conversion);
    Remove(conversion);
}

/// A ribbon of degree 1 through the points taken in pairs.
Outcome InterpolateSurface(const Input& input) {
    // Rounds down, so an odd last point is left out.
    const int nbU = input.Count() / 2;
    const std::vector<double> lengths = ChordLengths(input);
    // At degree 1 a direction with n poles has n + 2 knots, counted with their repetitions: nbU +
    // 2 along u and 4 along v.
    KIVTColStd_Array1OfReal u(1, nbU), uKnots(1, nbU + 2), v(1, 2), vKnots(1, 4);
    v(2) = vKnots(3) = vKnots(4) = 1;
    // Each step writes two knots, and the next step overwrites the second, so only the last length
    // stays doubled. For lengths 0, 5 and 6, knots 2 to 5 become 0, 5, 6, 6.
    for (int i = 1; i <= nbU; ++i) uKnots(i + 2) = uKnots(i + 1) = u(i) = lengths[i - 1];
    KIVTColgp_Array2OfPnt poles(1, nbU, 1, 2);
    std::copy_n(input.points.begin(), 2 * nbU, poles.Items().begin());

    int problem = 0;
    // The points go in through poles and the result comes back in the same array.
    KIVBSplSLib::Interpolate(1, 1, uKnots, vKnots, u, v, poles, problem);
    if (problem != 0) return kRefused;
    std::vector<double> values;
    for (const KIVgp_Pnt& pole : poles.Items()) values.insert(values.end(), {pole.x, pole.y, pole.z});
    return values;
}

void MisuseSurface(const Input&) {
    // The bounds 1 to 0 make an array without elements.
    const KIVTColStd_Array1OfReal none(1, 0), two(1, 2);
    KIVTColgp_Array2OfPnt poles(1, 1, 1, 1);
    int problem = 0;
    EXPECT_THROW(KIVBSplSLib::Interpolate(1, 1, none, none, two, two, poles, problem), KIVStandard_Error);
    EXPECT_THROW(KIVBSplSLib::BuildCache(0, 0, 1, 1, 0, 0, 3, 3, 0, 0, two, two, poles, KIVBSplSLib::NoWeights(), poles,
                                         KIVBSplSLib::NoWeights()),
                 KIVStandard_Error);
}

// The kernel: the plane z = a + b x + c y nearest to the points, by each solver

struct PlaneFit {
    // One row (1, x, y) for each point, with its z on the right-hand side. The ones come from the
    // fill value, so only columns 2 and 3 are written.
    explicit PlaneFit(const Input& input) : a(1, input.Count(), 1, 3, 1.0), z(1, input.Count(), 1, 1) {
        for (int i = 1; i <= input.Count(); ++i) {
            a(i, 2) = input.points[i - 1].x;
            a(i, 3) = input.points[i - 1].y;
            z(i, 1) = input.points[i - 1].z;
        }
    }

    KIVmath_Matrix a;
    KIVmath_Matrix z;
};

Outcome SolveByHouseholder(const Input& input) {
    const PlaneFit fit(input);
    // Works on the rectangular system itself, while the profile solver below needs the normal
    // equations.
    const KIVmath_HouseholderSolver solver(fit.a, fit.z);
    if (!solver.IsDone()) return kRefused;
    return Listed(solver.Solution());
}

Outcome SolveByProfile(const Input& input) {
    const PlaneFit fit(input);
    const KIVmath_Matrix normal = fit.a.Transposed() * fit.a;
    // The solution starts as the right-hand side and is solved in place. Six entries hold the
    // upper triangle of the symmetric 3 by 3 matrix.
    KIVmath_Vector profile(1, 6), solution = fit.a.Transposed() * fit.z.Col(1);
    KIVmath_IntegerVector diag(1, 3);
    // Packs the triangle column by column and notes where each diagonal entry lands: slots 1, 3
    // and 6. Entry (2, 3) goes to slot 5.
    for (int col = 1, position = 0; col <= 3; diag(col++) = position)
        for (int row = 1; row <= col; ++row) profile(++position) = normal(row, col);
    if (KIVmath_ProfileLDLtFactor(profile, diag, 1e-20) != 0) return kRefused;
    // Uses the factors that the call above left in profile, so the two calls cannot change places.
    if (KIVmath_ProfileLDLtSolve(profile, solution, diag, 1e-20) != 0) return kRefused;
    return Listed(solution);
}

Outcome InvertByLU(const Input& input) {
    PlaneFit fit(input);
    fit.a.SetCol(1, fit.z.Col(1)); // so that every coordinate enters the matrix
    // There is no code to test, so a refusal has to come as an exception. The collinear input
    // leads here, since its columns 0, x and 2x make the matrix singular.
    return Listed((fit.a.Transposed() * fit.a).Inverse());
}

void MisuseKernel(const Input&) {
    KIVmath_Matrix wide(1, 2, 1, 3, 1.0);
    KIVmath_Vector vector(1, 2, 1.0);
    // Both objects above are used again below, so the reset must leave them usable.
    KIVToolkit_MemoryReset();
    // Two equations cannot determine three unknowns.
    EXPECT_THROW(KIVmath_HouseholderSolver(wide, wide), KIVStandard_Error);
    // A matrix of ones has the determinant 1 * 1 - 1 * 1 = 0.
    EXPECT_THROW(KIVmath_LUSolver(KIVmath_Matrix(1, 2, 1, 2, 1.0)).Solve(vector), KIVStandard_Error);
    // The diagonal positions, 9, lie beyond the two entries of the vector.
    EXPECT_THROW(KIVmath_ProfileLDLtFactor(vector, KIVmath_IntegerVector(1, 2, 9), 0), KIVStandard_Error);
    EXPECT_THROW(KIVmath::GaussPoints(3, vector), KIVStandard_Error);
    EXPECT_THROW(wide.Invert(), KIVStandard_Error);
}

/// One cubic for each point, from its x to its z with its y for both slopes.
Outcome InterpolateByHermite(const Input& input) {
    // Column 0 holds the value and column 1 the slope; the copy gives end the same bounds.
    KIVTColStd_Array2OfReal start(1, input.Count(), 0, 1), end = start;
    for (int i = 1; i <= input.Count(); ++i) {
        start(i, 0) = input.points[i - 1].x;
        start(i, 1) = end(i, 1) = input.points[i - 1].y;
        end(i, 0) = input.points[i - 1].z;
    }
    // A value and a slope at both ends make four conditions, so each cubic has four coefficients:
    // indices 0 to 255 for 64 points.
    KIVTColStd_Array1OfReal coefficients(0, 4 * input.Count() - 1);
    if (!KIVPLib::HermiteInterpolate(input.Count(), 0, input.size, 1, 1, start, end, coefficients)) return kRefused;
    return Listed(coefficients);
}

void MisuseHermite(const Input&) {
    KIVmath_Matrix basis(1, 2, 1, 2);
    // An interval without a finite end is reported as 0, not by an exception.
    for (const double end : {NAN, INFINITY}) EXPECT_EQ(KIVPLib::HermiteCoefficients(0, end, 0, 0, basis), 0u);
    // Slopes at both ends need a 4 by 4 basis, and this one is 2 by 2.
    EXPECT_THROW(KIVPLib::HermiteCoefficients(0, 1, 1, 1, basis), KIVStandard_Error);
}

// Puts every row of the table below into the one lane of the thread test that runs its rows in
// turn.
constexpr Threads kArena = Threads::SharedArena;

// The smoother rows differ only in their ends and knot method. Rows that share a misuse function
// run it once each.
const Rows kRows{
    {"BezierSmoother", [](const Input& input) { return Smooth(input, Ends::Passed, 0); }, MisuseSmoother, kArena},
    {"SplineSmoother", [](const Input& input) { return Smooth(input, Ends::Free, 1); }, MisuseSmoother, kArena},
    {"ShapeKnotSmoother", [](const Input& input) { return Smooth(input, Ends::Tangent, 3); }, MisuseSmoother, kArena},
    {"CurveToPoles", ConvertCurve, MisuseCurveConversion, kArena},
    {"GridToPoles", ConvertGrid, MisuseGridConversion, kArena},
    {"SurfaceInterpolation", InterpolateSurface, MisuseSurface, kArena},
    {"HouseholderSolver", SolveByHouseholder, MisuseKernel, kArena},
    {"ProfileLDLt", SolveByProfile, MisuseKernel, kArena},
    {"MatrixInverse", InvertByLU, MisuseKernel, kArena},
    {"HermiteInterpolation", InterpolateByHermite, MisuseHermite, kArena},
};

} // namespace
} // namespace sweep
