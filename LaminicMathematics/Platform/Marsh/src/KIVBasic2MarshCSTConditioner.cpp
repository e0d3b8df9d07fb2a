/*
 * Turns the loaded constraints into the rows of a linear system, and writes that system's solution
 * into the function. Prepare does the first part once: it chooses a map and a scale, has the
 * equations built in that frame, and remembers the code. The size queries and FillPointsAndDer
 * call it; most other methods read what it left. FillPointsAndDer must give the function its
 * sources before InitSolution clears the coefficients, and FillSolution3 and FillPolynomialPart
 * then write them one component at a time. With a symmetry plane, the component across it obeys
 * another parity than the two within it, so they differ in which rows and terms count.
 */
#include "KIVBasic2MarshCSTConditioner.h"

#include "KIVMathBox.h"
#include "KIVZMDOutput.h"
#include "MarshCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// The rigid motion that takes the plane to z = 0; a translation when the plane is parallel to that one.
KIVMathTransformation MotionToGround(const KIVMathPlane& plane) {
    const KIVMathVector normal = plane.GetNormal();
    KIVMath3x3Matrix rotation;
    // A normal along z, up or down, leaves the axes alone, which CheckDerivatives demands for
    // derivative constraints.
    if (normal.x != 0 || normal.y != 0)
        rotation = KIVMath3x3Matrix::FromRows(plane.GetFirstDirection(), plane.GetSecondDirection(), normal);
    return KIVMathTransformation(rotation, -(rotation * plane.GetOrigin().AsVector()));
}

/// The factor between a derivative at a point and at its mirror image, for an even function or an odd one.
double MirrorSign(const KIVMarshOrders& orders, bool odd) {
    // Each derivative in z flips the sign once, and so does oddness: the first z derivative of an
    // odd function is even, as 1 + 1 = 2.
    return kiv::ParitySign(orders.z + odd);
}

/// The total coefficient that a row gives to one derivative at one place.
double CoefficientAt(const KIVMarshEquations& equations, const KIVMarshEquations::VectorRow& row,
                     const KIVMathPoint& centre, const KIVMarshOrders& orders) {
    // A row may name the same place and orders more than once, so the matches are added up.
    // Without a match the sum is 0.
    double sum = 0;
    for (int k = 0, source = row.firstSource; k < row.Size(); ++k, ++source)
        if (equations.centres[source] == centre && equations.orders[source] == orders) sum += row.coefficients[k];
    return sum;
}

} // namespace

// Only stores its input. Nothing is checked or scaled before Prepare, which leaves room for a call
// of FreezeScale.
KIVBasic2MarshCSTConditioner::KIVBasic2MarshCSTConditioner(KIVMathMarshFunctionImp* function, double kernelScale,
                                                           double mergeDistance, KIVMathMarshLoads loads,
                                                           const KIVMathPlane* plane, bool mute)
    : _function(function), _kernelScale(kernelScale), _mergeDistance(mergeDistance), _loads(std::move(loads)),
      _mute(mute) {
    if (plane) _plane = *plane;
}

int KIVBasic2MarshCSTConditioner::FreezeScale(const KIVMathPoint& centre, double factor) {
    // The equations hold scaled coordinates, so a scale that changed after Prepare would no longer
    // fit them. A failed Prepare closes this door too.
    if (_outcome) return KIV_REPORT("The points are scaled already", kiv::kWrongState);
    _frozenCentre = centre;
    _frozenScale = factor;
    return 0;
}

// A failure is remembered like a success: later calls return the same code without another
// attempt.
int KIVBasic2MarshCSTConditioner::Prepare() {
    if (!_outcome) {
        _outcome = kiv::kNullInput; // stays if building throws
        _outcome = BuildEquations();
    }
    return *_outcome;
}

int KIVBasic2MarshCSTConditioner::BuildEquations() {
    if (!_function || !_function->GetExternFunction() || !std::isfinite(_mergeDistance))
        return KIV_REPORT_NULL(kiv::kNullInput);
    if (const int code = ChooseMap(_equations.frame)) return code;
    double extent = 0, diameter = 0;
    if (const int code = ChooseScale(_equations.frame, extent, diameter)) return code;
    // The floor for rounding follows the farthest point's distance in the frame, which is the kernel scale unless the
    // scale is frozen: then its factor counts as a kernel scale below 1 does. Points that all lie at a frozen centre
    // keep the kernel's floor, within which their twins merge.
    const double floorScale = _frozenScale > 0 && extent > 0 ? extent : _kernelScale;
    // With kernel scale 1, a frozen factor of 0.001 and the farthest point 2 away from the centre,
    // the extent is 0.002, and the floor becomes 2e-15 instead of 1e-12.
    _mergeDistanceInFrame = kiv::MergeDistanceInFrame(_mergeDistance, floorScale);
    if (const int code = _equations.Build(_loads, _function->GetSetup().preFunction.Get(), _mergeDistanceInFrame))
        return code;
    // A floor for rounding that reaches across the whole cloud, as about a frozen centre far outside it, has merged
    // points that stand apart.
    const double roundingFloor = kiv::MergeDistanceInFrame(0, floorScale);
    // Merging that the caller's own larger tolerance asked for passes, and so does a cloud whose
    // points all coincide, with diameter 0.
    if (!_equations.mergedPoints.empty() && roundingFloor > _mergeDistance && diameter > 0 && roundingFloor >= diameter)
        return KIV_REPORT("The scaled points are closer together than rounding can tell apart", kiv::kNullInput);
    if (NbElemSecondMember3() == 0 && _equations.scalarRows.empty())
        return KIV_REPORT("No constraint is loaded", kiv::kNullInput);

    // CheckDerivatives reads this list, so it is filled before the call below.
    for (int i = 0; i < std::ssize(_equations.orders); ++i)
        if (_equations.orders[i].Total() > 0) _derivativeSources.push_back(i);
    if (!_mute && !_equations.mergedPoints.empty())
        KIVZMDOutput::GetOut() << " " << _equations.mergedPoints.size() << " pinpoints merged into earlier ones\n";
    return CheckDerivatives();
}

int KIVBasic2MarshCSTConditioner::ChooseMap(KIVMarshFrame& frame) const {
    const KIVMathMarshFunctionImp::Setup& setup = _function->GetSetup();
    KIVMath3x3Matrix root;
    if (setup.metric && !setup.metric->GetRoot(root))
        return KIV_REPORT("The metric is not symmetric positive definite", kiv::kNullInput);
    // The transformation acts first and the metric's root second, so that plain distances in the
    // frame are the metric's distances between transformed points.
    frame.map = KIVMathTransformation(root) * setup.transformation;
    // The inverse itself is not used here; only its existence counts, since a singular map would
    // put distinct points in one place.
    if (KIVMathTransformation inverse; !frame.map.Inverse(inverse))
        return KIV_REPORT("The transformation is singular", kiv::kNullInput);
    if (!_plane) return 0;

    if (!frame.KeepsAxes()) return KIV_REPORT("No symmetry plane in a turned or stretched space", kiv::kNotSupported);
    // This replaces the map chosen above. After the check for kept axes, no more than a
    // translation is lost, and that changes no distance.
    frame.map = MotionToGround(*_plane);
    frame.symmetric = true;
    return 0;
}

// Fits the scale to the cloud unless it is frozen. Points at x = 0 and x = 10 with kernel scale 1
// give the centre 5, the scale 1 / 5 = 0.2, an extent of 1 and a diameter of 2.
int KIVBasic2MarshCSTConditioner::ChooseScale(KIVMarshFrame& frame, double& extent, double& diameter) const {
    const auto forEachPoint = [&](auto visit) {
        _loads.ForEachConstraint([&](const auto& constraint) { visit(frame.map * constraint.PntConverted()); });
    };
    const bool frozen = _frozenScale > 0;
    KIVMathBox box;
    forEachPoint([&](const KIVMathPoint& point) { box.AddInside(point); });
    frame.centre = frozen ? frame.map * _frozenCentre : box.GetCenter();
    // Mirroring in the frame is a change of sign in z, which holds only while the centre of
    // scaling lies on the plane.
    if (frame.symmetric) frame.centre.z = 0;

    double farthest = 0;
    forEachPoint([&](const KIVMathPoint& p) { farthest = std::max(farthest, p.SquareDistanceTo(frame.centre)); });
    if (frozen)
        frame.scale = _kernelScale * _frozenScale;
    else
        frame.scale = farthest > 0 ? _kernelScale / std::sqrt(farthest) : _kernelScale;
    // Written as a negation so that NaN fails as well. When a squared distance overflows, the
    // fitted scale becomes 0 and is refused here.
    if (!(frame.scale > 0 && std::isfinite(frame.scale) && frame.centre.IsFinite()))
        return KIV_REPORT_NULL(kiv::kNullInput);
    // The kernels take squared distances between scaled points, which can be four times the squared extent.
    extent = std::sqrt(farthest) * frame.scale;
    if (!std::isfinite(4 * extent * extent)) return KIV_REPORT("The scaled points are too far apart", kiv::kNullInput);
    // The squares of lengths that small lose their digits, or vanish. The diameter itself is found without squaring.
    const KIVMathVector sides = box.GetExtent() * frame.scale;
    diameter = sides.UnsquaredNorm();
    // The limit is a diameter of about 1.5e-154. Diameter 0 is allowed: it means that all points
    // share one place.
    if (diameter > 0 && !(diameter * diameter >= std::numeric_limits<double>::min()))
        return KIV_REPORT("The scaled points are too close together", kiv::kNullInput);
    // About a frozen centre, the farthest point's distance in the frame is found again without squaring, since the
    // squares of lengths that the factor makes normal may not be so before it.
    if (frozen) {
        extent = 0;
        forEachPoint([&](const KIVMathPoint& p) {
            extent = std::max(extent, ((p - frame.centre) * frame.scale).UnsquaredNorm());
        });
    }
    return 0;
}

// An order along x, y or z names the same derivative in the frame only if the map keeps the axes.
// The order that the kernel must support is the total one, so x and z orders of 1 each count as 2.
int KIVBasic2MarshCSTConditioner::CheckDerivatives() const {
    if (!_derivativeSources.empty() && !_equations.frame.KeepsAxes())
        return KIV_REPORT("No derivative constraint in a turned or stretched space", kiv::kNotSupported);
    for (const int source : _derivativeSources)
        if (_equations.orders[source].Total() > _function->GetExternFunction()->GetMaxConstraintOrder())
            return KIV_REPORT("The kernel is not smooth enough for a derivative constraint", kiv::kNotSupported);
    return 0;
}

// Both sides must have been prepared with success. The polynomial order counts because it decides
// which terms border the kernel rows.
bool KIVBasic2MarshCSTConditioner::HasSameMatrix(const KIVBasic2MarshCSTConditioner& other) const {
    return _outcome == 0 && other._outcome == 0 && _function->GetOrder() == other._function->GetOrder() &&
           _function->GetExternFunction() == other._function->GetExternFunction() &&
           _equations.HasSameMatrix(other._equations);
}

// Asks the loads and not the equations, so it works before Prepare. Loaded arrays without
// constraints do not count.
bool KIVBasic2MarshCSTConditioner::IsLSCType() const {
    return std::any_of(_loads.linearScalar.begin(), _loads.linearScalar.end(),
                       [](const auto& array) { return array->GetNbConstraints() > 0; });
}

// The rows exist only once Prepare has run, so the answer means something only after that.
bool KIVBasic2MarshCSTConditioner::IsAbleToFillSparseMatrix() const {
    return _function->GetExternFunction()->IsCompact() && _equations.vectorRows.empty();
}

// Sizes of the system for one component: 10 pinpoints, 1 linear row and 4 terms make 11 kernel
// rows and dimension 15. The count of scalar rows is not passed on.
int KIVBasic2MarshCSTConditioner::GetSizes(int& pinpointRows, int& linearRows, int& kernelRows, int& coefficientCount,
                                           int& dimension) {
    int scalarRows = 0, termCount = 0, sourceCount = 0;
    const int code = GetSizes2(pinpointRows, linearRows, scalarRows, termCount, sourceCount, coefficientCount);
    kernelRows = pinpointRows + linearRows;
    dimension = kernelRows + termCount;
    return code;
}

// A linear row is one unknown but draws on several sources, so there can be more coefficients than
// unknowns. With 10 pinpoints, one linear row over 3 sources and 4 terms, there are 13 sources and
// 17 coefficients. On failure all the sizes are 0.
int KIVBasic2MarshCSTConditioner::GetSizes2(int& pinpointRows, int& linearRows, int& scalarRows, int& termCount,
                                            int& sourceCount, int& coefficientCount) {
    pinpointRows = linearRows = scalarRows = termCount = sourceCount = coefficientCount = 0;
    if (const int code = Prepare()) return code;
    pinpointRows = _equations.pinpointCount;
    linearRows = static_cast<int>(_equations.vectorRows.size());
    scalarRows = static_cast<int>(_equations.scalarRows.size());
    termCount = TermCount();
    sourceCount = static_cast<int>(_equations.centres.size());
    coefficientCount = sourceCount + termCount;
    return 0;
}

int KIVBasic2MarshCSTConditioner::FillPointsAndDer() {
    if (const int code = Prepare()) return code;
    _function->SetSources(_equations.frame, _equations.centres, _equations.orders);
    return 0;
}

double* KIVBasic2MarshCSTConditioner::Coefficients() const {
    double* coefficients = nullptr;
    int centreCount = 0, termCount = 0;
    _function->GetCoefficients(coefficients, centreCount, termCount);
    return coefficients;
}

// Refuses a function that does not hold this conditioner's number of sources, as before
// FillPointsAndDer. The count is of triples, hence the factor 3. Clearing matters for the sources
// of scalar rows, which FillSolution3 does not write.
int KIVBasic2MarshCSTConditioner::InitSolution(int coefficientCount) {
    const std::ptrdiff_t centreCount = std::ssize(_function->GetScaledCenters());
    if (centreCount != std::ssize(_equations.centres) || coefficientCount != centreCount + TermCount())
        return KIV_REPORT_NULL(kiv::kNullInput);
    std::fill_n(Coefficients(), 3 * std::ptrdiff_t{coefficientCount}, 0.0);
    return 0;
}

// Whether parity alone makes the row read 0 = 0. The first system is for the components within the
// plane, which are even in z, the second for the one across it, which is odd. A plain pinpoint on
// the plane is thus void in the second system, and one on a first z derivative there in the first.
bool KIVBasic2MarshCSTConditioner::IsVoidRow(int row, bool secondSystem) const {
    if (IsRadial()) return false;
    if (row < _equations.pinpointCount)
        return _equations.centres[row].z == 0 && MirrorSign(_equations.orders[row], secondSystem) < 0;
    const KIVMarshEquations::VectorRow& linear = _equations.vectorRows[row - _equations.pinpointCount];
    for (int k = 0; k < linear.Size(); ++k) {
        if (linear.coefficients[k] == 0) continue;
        const KIVMathPoint& centre = _equations.centres[linear.firstSource + k];
        const KIVMarshOrders& orders = _equations.orders[linear.firstSource + k];
        // Take p minus its mirror image, with coefficients 1 and -1. In the first system 1 + (-1)
        // = 0, so the row is void; in the second 1 - (-1) = 2, so it stays.
        const double own = CoefficientAt(_equations, linear, centre, orders);
        const double mirrored = CoefficientAt(_equations, linear, KIVMarshFrame::Mirror(centre), orders);
        // A coefficient that cancels at its own place, without help from the mirror image, does
        // not make the row void.
        if (own == 0 || own + MirrorSign(orders, secondSystem) * mirrored != 0) return false;
    }
    return true;
}

// Rows count the pinpoints first, then the linear rows. Targets and computed values both pass
// through here, so a component that symmetry voids is 0 on both sides and IsMetWithin sees no
// error in it.
KIVMathVector KIVBasic2MarshCSTConditioner::ReadRow(int row, const std::vector<KIVMathVector>& bySource) const {
    const int linearRow = row - _equations.pinpointCount;
    KIVMathVector value =
        linearRow < 0 ? bySource[row] : KIVMarshEquations::Combine(_equations.vectorRows[linearRow], bySource);
    if (IsVoidRow(row, false)) value.x = value.y = 0;
    if (IsVoidRow(row, true)) value.z = 0;
    return value;
}

// Each array needs room for NbElemSecondMember3() values. Scalar rows are not part of these second
// members.
int KIVBasic2MarshCSTConditioner::BuildSecondMember3(double* x, double* y, double* z) const {
    for (int row = 0; row < NbElemSecondMember3(); ++row) {
        const KIVMathVector target = ReadRow(row, _equations.targets);
        x[row] = target.x;
        y[row] = target.y;
        z[row] = target.z;
    }
    return NbElemSecondMember3();
}

bool KIVBasic2MarshCSTConditioner::IsMetWithin(double tolerance) const {
    std::vector<KIVMathVector> values(_equations.centres.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = _function->EvaluateInFrame(_equations.centres[i], _equations.orders[i]);

    // An error that is NaN fails this comparison, so the constraints then count as not met.
    const auto isSmall = [=](double error) { return std::abs(error) <= tolerance; };
    for (int row = 0; row < NbElemSecondMember3(); ++row) {
        const KIVMathVector error = ReadRow(row, values) - ReadRow(row, _equations.targets);
        if (!isSmall(error.x) || !isSmall(error.y) || !isSmall(error.z)) return false;
    }
    return std::all_of(_equations.scalarRows.begin(), _equations.scalarRows.end(), [&](const auto& row) {
        return isSmall(KIVMarshEquations::Combine(row, values) - KIVMarshEquations::Combine(row, _equations.targets));
    });
}

// Takes the component as 1, 2 or 3, and the unknowns in row order. A linear row's multiplier is
// spread over its sources by their coefficients: 0.5 on a difference with coefficients 1 and -1
// gives the weights 0.5 and -0.5. Returns the number of sources written, not of unknowns read.
int KIVBasic2MarshCSTConditioner::FillSolution3(int component, const double* solution) {
    const auto weight = [first = Coefficients() + component - 1](std::ptrdiff_t source) -> double& {
        return first[3 * source];
    };
    for (int i = 0; i < _equations.pinpointCount; ++i) weight(i) = *solution++;
    // Cleared first because the loop below adds to these weights.
    for (int i = _equations.pinpointCount; i < _equations.firstScalarSource; ++i) weight(i) = 0;
    for (const KIVMarshEquations::VectorRow& linear : _equations.vectorRows) {
        const double multiplier = *solution++;
        for (int k = 0; k < linear.Size(); ++k) weight(linear.firstSource + k) += linear.coefficients[k] * multiplier;
    }
    return _equations.firstScalarSource;
}

// Here the solution starts at the first polynomial unknown, past those of the kernel rows.
void KIVBasic2MarshCSTConditioner::FillPolynomialPart(int component, const double* solution) {
    double* coefficients = Coefficients() + 3 * _equations.centres.size() + component - 1;
    for (int m = 0; m < TermCount(); ++m) {
        // Symmetry leaves the third component only terms odd in z and the other two only even
        // ones. The term z is thus kept for component 3 and set to 0 for 1 and 2, whatever the
        // solver found.
        const bool isOdd = _function->GetMonomials()[m].z % 2 != 0;
        coefficients[3 * m] = IsRadial() || isOdd == (component == 3) ? solution[m] : 0;
    }
}

// Null also when the function has no boxes at all.
const KIVMarsh3DBox* KIVBasic2MarshCSTConditioner::SearchBox(const KIVMarsh3DBox::Id& id) const {
    const KIVMarshBoxList* boxes = _function->GetBoxes();
    return boxes ? boxes->Find(id) : nullptr;
}
