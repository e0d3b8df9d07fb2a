/*
 * Fits all curves at once, one matrix column per coordinate, to samples whose parameters the
 * caller gives. The constructor reads the samples and sets the poles at constrained ends; Perform
 * then computes the basis, derives the neighbouring poles from the end vectors and solves for the
 * rest. Two free ends take a Householder solve on the whole basis, other cases banded normal
 * equations. The error methods compare the resulting poles with the samples, so they need a
 * Perform first. Poles reach the curve object only when it is asked for.
 */
#include "KIVRpxAppParCurves_ParamLeastSquares.h"

#include "KIVRpxAppDef_MultiLineTool.h"
#include "KIVRpxAppParCurves_ConstraintCouple.h"
#include "KIVmath_HouseholderSolver.h"
#include "KIVmath_Kernels.h"
#include "KIVmath_ProfileLDLt.h"

namespace {

using LeastSquares = KIVRpxAppParCurves_ParamLeastSquares;
using Tool = KIVRpxAppDef_MultiLineTool;

/// Room for the points or the vectors of one sample.
template <class T3, class T2>
struct Entries {
    explicit Entries(const KIVRpxAppDef_MultiLine& line)
        : in3d(1, Tool::NbPoints3d(line)), in2d(1, Tool::NbPoints2d(line)) {}

    void WriteRow(double* row) const {
        for (const T3& entry : in3d) row = kiv::ToCoordinates(entry, row);
        for (const T2& entry : in2d) row = kiv::ToCoordinates(entry, row);
    }

    // The layout matches a row of _poles: one 3-D and one 2-D entry give 5 numbers, the 3-D ones
    // first.
    std::vector<double> Row() const {
        std::vector<double> row(3 * in3d.Length() + 2 * in2d.Length());
        WriteRow(row.data());
        return row;
    }

    KIVBoundedArray1<T3> in3d;
    KIVBoundedArray1<T2> in2d;
};

KIVRpxAppParCurves_MultiBSpCurve EmptyCurve(const KIVTColStd_Array1OfReal& knots,
                                            const KIVTColStd_Array1OfInteger& mults, int nbPoles) {
    KIVRpxAppParCurves_MultiBSpCurve curve(nbPoles);
    curve.SetKnots(knots);
    curve.SetMultiplicities(mults);
    return curve;
}

/// The positions of the diagonal terms of a symmetric band matrix in profile form.
KIVmath_IntegerVector BandProfile(int size, int halfWidth) {
    // Row k stores its last min(k, halfWidth + 1) terms up to the diagonal. Size 5 and half width
    // 2 give 1, 3, 6, 9, 12, and the last of these is the length of the whole profile.
    KIVmath_IntegerVector diag(1, size);
    for (int k = 1, position = 0; k <= size; ++k) diag(k) = position += std::min(k, halfWidth + 1);
    return diag;
}

} // namespace

// Curvatures are read first and copied out before the tangents overwrite the shared buffer. A
// curvature condition without curvatures falls back to tangency, and one without tangents to a
// mere passing point. The code must end up matching the vectors at hand, because FreePole uses it
// as the number of poles that the condition fixes.
LeastSquares::End::End(const KIVRpxAppDef_MultiLine& line, int sampleIndex, int constraint, int endPole, int inward)
    : sample(sampleIndex), code(constraint), pole(endPole), step(inward) {
    Entries<KIVgp_Vec, KIVgp_Vec2d> vectors(line);
    if (code == kiv::kCurvature && !Tool::Curvatures(line, sample, vectors.in3d, vectors.in2d)) code = kiv::kTangency;
    curvature = vectors.Row();
    if (code >= kiv::kTangency && !Tool::Tangents(line, sample, vectors.in3d, vectors.in2d)) code = kiv::kPass;
    tangent = vectors.Row();
}

// The initialisers rely on the declaration order of the members: the degree and flat knots come
// from _curve, and the width of _points from _poles.
LeastSquares::KIVRpxAppParCurves_ParamLeastSquares(const KIVRpxAppDef_MultiLine& line,
                                                   const KIVTColStd_Array1OfReal& knots,
                                                   const KIVTColStd_Array1OfInteger& mults, int firstPoint,
                                                   int lastPoint, int firstConstraint, int lastConstraint, int nbPoles)
    : _nb3d(Tool::NbPoints3d(line)), _nb2d(Tool::NbPoints2d(line)), _first(line, firstPoint, firstConstraint, 1, 1),
      _last(line, lastPoint, lastConstraint, nbPoles, -1), _curve(EmptyCurve(knots, mults, nbPoles)),
      _degree(_curve.Degree()), _flatKnots(_curve.FlatKnots()), _poles(1, nbPoles, 1, 3 * _nb3d + 2 * _nb2d, 0.0),
      _points(firstPoint, lastPoint, 1, _poles.UpperCol()), _basis(firstPoint, lastPoint, 1, nbPoles, 0.0),
      _basisDerivatives(_basis), _firstBasisIndex(firstPoint, lastPoint, 0),
      _distances(firstPoint, lastPoint, 1, _nb3d + _nb2d, 0.0) {
    ReadPoints(line);
    // The pole of a constrained end is the end sample itself. It is set once, since the solves
    // write to free poles only.
    for (const End* end : {&_first, &_last}) {
        if (end->code < kiv::kPass) continue;
        _poles.SetRow(end->pole, _points.Row(end->sample));
        StorePole(end->pole);
    }
}

void LeastSquares::ReadPoints(const KIVRpxAppDef_MultiLine& line) {
    Entries<KIVgp_Pnt, KIVgp_Pnt2d> points(line);
    for (int i = _first.sample; i <= _last.sample; ++i) {
        Tool::Points(line, i, points.in3d, points.in2d);
        points.WriteRow(_points.RowItems(i).data());
    }
}

// With one 3-D and two 2-D curves, the second 2-D point starts at column 3 + 2 + 1 = 6 and becomes
// point 3 of the pole.
void LeastSquares::StorePole(int k) {
    KIVRpxAppParCurves_MultiPoint pole(_nb3d, _nb2d);
    for (int e = 0; e < _nb3d; ++e) pole.SetPoint(e + 1, kiv::FromCoordinates<KIVgp_Pnt>(&_poles(k, 3 * e + 1)));
    for (int e = 0; e < _nb2d; ++e)
        pole.SetPoint2d(_nb3d + e + 1, kiv::FromCoordinates<KIVgp_Pnt2d>(&_poles(k, 3 * _nb3d + 2 * e + 1)));
    _curve.SetPole(k, pole);
}

KIVMathInterval LeastSquares::Domain() const {
    if (IsBezier()) return {0, 1};
    // Between these knots degree + 1 basis functions act. For a cubic with flat knots 0 0 0 0 1 2
    // 2 2 2 they are the 4th and the 6th, which gives [0, 2].
    return {_flatKnots(_degree + 1), _flatKnots(_flatKnots.Upper() - _degree)};
}

void LeastSquares::Perform(const KIVmath_Vector& parameters, double firstScale, double lastScale) {
    _done = false;
    const int nbSamples = _last.FittedSample() - _first.FittedSample() + 1;
    // With more unknowns than fitted samples the poles would not be determined. For 6 poles and
    // code 2 at both ends, poles 3 and 4 are free, and at least two samples between the ends are
    // needed.
    if (NbFreePoles() < 1 || NbFreePoles() > nbSamples) return;

    ComputeBasis(parameters);
    PlaceEndPoles(_first, firstScale);
    PlaceEndPoles(_last, lastScale);
    const bool hasFreeEnds = _first.code == kiv::kNoConstraint && _last.code == kiv::kNoConstraint;
    // The end poles must be in place before the solve, which moves their share to the right sides.
    // A solve may also succeed numerically and still overflow, hence the test for finite poles.
    _done = (hasFreeEnds ? SolveFreeEnds() : SolveNormalEquations()) && kiv::AllFinite(_poles.Items());
}

void LeastSquares::ComputeBasis(const KIVmath_Vector& parameters) {
    const int order = _degree + 1;
    const KIVTColStd_Array1OfReal flatKnots = IsBezier() ? kiv::BezierFlatKnots(order) : _flatKnots;
    KIVmath_Matrix local(1, 2, 1, order, 0.0);
    for (int i = _first.sample; i <= _last.sample; ++i) {
        int firstPole = 1;
        // Row 1 of local receives the basis values and row 2 their first derivatives.
        KIVBSplCLib::BasisFunctions(1, 1, order, flatKnots, parameters(i), firstPole, local);
        for (const auto& [matrix, row] : {std::pair(&_basis, 1), std::pair(&_basisDerivatives, 2)}) {
            std::fill_n(&matrix->Value(i, _firstBasisIndex(i) + 1), order, 0.0); // those of the previous solve
            std::copy_n(&local(row, 1), order, &matrix->Value(i, firstPole));
        }
        // Updated last, because the loop above needs the old index to erase the old entries. The
        // erasing matters: SolveFreeEnds uses whole rows, not just the active part.
        _firstBasisIndex(i) = firstPole - 1;
    }
}

void LeastSquares::PlaceEndPoles(const End& end, double scale) {
    if (end.code < kiv::kTangency) return;
    // The first derivative of a B-spline has the poles p (P[k + 1] - P[k]) / Support(k), counted from either end.
    const int p = _degree;
    const auto knot = [&](int k) { return _flatKnots(end.step > 0 ? 1 + k : _flatKnots.Upper() - k); };
    const auto support = [&](int k) { return std::abs(knot(k + p + 1) - knot(k + 1)); };

    const double span = support(0);
    for (int col = 1; col <= _poles.UpperCol(); ++col) {
        // The end derivative is p times the first leg over span, solved here for the leg. For p =
        // 3, span 2, scale 1 and a tangent coordinate of 3 the leg is 2 at the first end and -2 at
        // the last, where the poles are counted backwards.
        const double leg = end.step * (span / p) * scale * end.tangent[col - 1];
        _poles(end.Pole(1), col) = _poles(end.pole, col) + leg;
        if (end.code < kiv::kCurvature) continue;
        // The second derivative at the end is p - 1 times the difference of the first two
        // derivative poles over span, solved here for the second leg. For p = 3, span 1,
        // support(1) = 2, leg 1 and curvature 6 it is 2 * (1 + 6 / 6) = 4.
        const double nextLeg = support(1) * (leg / span + span * end.curvature[col - 1] / (p * (p - 1)));
        _poles(end.Pole(2), col) = _poles(end.Pole(1), col) + nextLeg;
    }
}

// Works on the basis itself rather than on normal equations, which would square its condition
// number. No pole is known here, so the solution replaces them all.
bool LeastSquares::SolveFreeEnds() {
    const KIVmath_HouseholderSolver solver(_basis, _points, kiv::kMinPivot);
    if (solver.IsDone()) _poles = solver.Solution();
    return solver.IsDone();
}

bool LeastSquares::SolveNormalEquations() {
    const int size = NbFreePoles();
    // Poles more than the degree apart never act on the same sample, so the matrix has this half
    // width.
    const KIVmath_IntegerVector diag = BandProfile(size, _degree);
    KIVmath_Vector profile(1, diag(size), 0.0);
    KIVmath_Matrix rightSides(1, size, 1, _poles.UpperCol(), 0.0);
    for (int i = _first.FittedSample(); i <= _last.FittedSample(); ++i) AddSample(i, diag, profile, rightSides);

    // A pivot that is too small means that the samples leave some free pole undetermined.
    if (KIVmath_ProfileLDLtFactor(profile, diag, kiv::kMinPivot) != 0) return false;
    for (int col = 1; col <= _poles.UpperCol(); ++col) {
        KIVmath_Vector solution = rightSides.Col(col);
        if (KIVmath_ProfileLDLtSolve(profile, solution, diag, kiv::kMinPivot) != 0) return false;
        for (int k = 1; k <= size; ++k) _poles(_first.FreePole() + k - 1, col) = solution(k);
    }
    return true;
}

/// Adds a sample to the normal equations, whose unknowns are the free poles, numbered from 1.
void LeastSquares::AddSample(int i, const KIVmath_IntegerVector& diag, KIVmath_Vector& profile,
                             KIVmath_Matrix& rightSides) const {
    // For degree 3, first basis index 0 and first free pole 3, poles 1 to 4 act: 1 and 2 are known
    // and are subtracted from the target, 3 and 4 are unknowns 1 and 2.
    const int firstActive = _firstBasisIndex(i) + 1, lastActive = firstActive + _degree;
    const int firstFree = std::max(firstActive, _first.FreePole()), lastFree = std::min(lastActive, _last.FreePole());

    KIVmath_Vector target = _points.Row(i);
    for (int k = firstActive; k <= lastActive; ++k)
        if (k < firstFree || k > lastFree) kiv::AddScaled(target.Items(), -_basis(i, k), _poles.RowItems(k));

    for (int k = firstFree; k <= lastFree; ++k) {
        const int unknown = k - _first.FreePole() + 1, count = k - firstFree + 1;
        // Only the terms up to the diagonal are stored, and they end at diag(unknown). For unknown
        // 2 with count 2 and diag 3, the span starts at offset 1 and covers terms (2, 1) and (2,
        // 2).
        kiv::AddScaled(profile.Items().subspan(diag(unknown) - count, count), _basis(i, k),
                       _basis.RowItems(i).subspan(firstFree - 1));
        kiv::AddScaled(rightSides.RowItems(unknown), _basis(i, k), target.Items());
    }
}

const KIVRpxAppParCurves_MultiBSpCurve& LeastSquares::BSplineCurve() {
    // After a failed solve _poles may be partly overwritten, so the curve keeps the poles stored
    // before.
    if (_done)
        for (int k = 1; k <= _poles.UpperRow(); ++k) StorePole(k);
    return _curve;
}

KIVRpxAppParCurves_MultiCurve LeastSquares::BezierCurve() {
    if (!IsBezier()) KIVStandard_Error::Raise();
    return BSplineCurve();
}

void LeastSquares::Errors(double& f, double& maxError3d, double& maxError2d) {
    Measure(nullptr, f, maxError3d, maxError2d);
}

void LeastSquares::ErrorsAndGradient(KIVmath_Vector& gradient, double& f, double& maxError3d, double& maxError2d) {
    // Measure adds to the gradient curve by curve, and it skips constrained ends, whose entries
    // must read 0.
    gradient.Init(0);
    Measure(&gradient, f, maxError3d, maxError2d);
}

double LeastSquares::Combine(const KIVmath_Matrix& basis, int sample, int column) const {
    const int firstPole = _firstBasisIndex(sample) + 1;
    const double* weights = &basis(sample, firstPole);
    const double* coordinates = &_poles(firstPole, column);
    double sum = 0;
    // Poles are stored row by row, so a step of ColNumber leads to the same coordinate of the next
    // pole.
    for (int k = 0; k <= _degree; ++k) sum += weights[k] * coordinates[k * _poles.ColNumber()];
    return sum;
}

void LeastSquares::Measure(KIVmath_Vector* gradient, double& f, double& maxError3d, double& maxError2d) {
    f = maxError3d = maxError2d = 0;
    for (int curve = 1, firstCol = 1; curve <= _nb3d + _nb2d; ++curve) {
        const int dimension = curve <= _nb3d ? 3 : 2;
        double& largest = curve <= _nb3d ? maxError3d : maxError2d;
        for (int i = _first.FittedSample(); i <= _last.FittedSample(); ++i) {
            double gaps[3] = {}, squared = 0, slope = 0;
            for (int col = firstCol; col < firstCol + dimension; ++col) {
                const double gap = gaps[col - firstCol] = Combine(_basis, i, col) - _points(i, col);
                // A gap of 1e-170 squares to 0 and is lost to f, while the distance below still
                // keeps it.
                squared += gap * gap;
                if (gradient) slope += gap * Combine(_basisDerivatives, i, col);
            }
            // Below the normal range the square keeps too few digits, or none, to give the distance back. A plane curve
            // leaves its third gap 0.
            const double distance =
                std::isnormal(squared) ? std::sqrt(squared) : std::hypot(std::hypot(gaps[0], gaps[1]), gaps[2]);
            _distances(i, curve) = distance;
            f += squared;
            largest = std::max(largest, distance);
            // Holding the poles fixed loses nothing after an exact solve: the free ones minimise
            // the sum, so its derivative by them is 0, and the others do not depend on the
            // parameters.
            if (gradient) (*gradient)(i) += 2 * slope;
        }
        firstCol += dimension;
    }
}

const KIVmath_Matrix& LeastSquares::Distances() {
    return _distances;
}
