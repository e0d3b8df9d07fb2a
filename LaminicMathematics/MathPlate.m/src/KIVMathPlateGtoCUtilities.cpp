/*
 * Turns the demand that a curve's tangent become parallel or orthogonal to a direction into
 * constraints on the first derivative of its displacement. One overload of G1ToC1CurveConstraint
 * writes a linear scalar constraint, in dimension 3 only, that cancels the unwanted components of
 * the tangent; the other picks one new tangent and fixes the whole change as a vector. The Create
 * functions allocate an array, let the matching overload fill it, and hand it to the caller.
 */
#include "KIVMathPlateGtoCUtilities.h"

#include "KIVIMathPlateCurvLSCArrayImp.h"
#include "KIVIMathPlateCurvPPCArrayImp.h"
#include "KIVMathPlane.h"
#include "KIVTolerance.h"
#include "KIVZMDOutput.h"
#include "VectorKernels.h"

#include <span>

namespace {

// Above this cosine, about 2.6 degrees, tangent and direction are too close for an orthogonal
// tangent to be made by removing the shared component.
constexpr double kParallelCosine = 0.999;
constexpr double kOrthogonalCosine = 0.0175; // about a degree from a right angle

/// True for NaN and infinity as well.
bool IsNegligible(double size) {
    // The finiteness test comes first because a comparison with NaN is false and would let it pass
    // as a usable size.
    return !std::isfinite(size) || std::abs(size) < KIVGetDefaultTolerance().GetEpsilon();
}

int Refuse(const char* message) {
    KIVZMDOutput::GetOut() << message << '\n';
    return kiv::kFailure;
}

bool HasElement(const KIVIMathPlateConstraintArray* array, int index) {
    int length = 0;
    return array && index >= 0 && index < array->GetLength(length);
}

// Null reads as the zero vector, which the caller then refuses as negligible; no separate null
// test is needed there.
KIVMathVector ReadVector(const double* values) {
    return values ? KIVMathVector(values[0], values[1], values[2]) : KIVMathVector();
}

/// The directions along which the displaced tangent must vanish, one per row.
KIVMathGridOfPoints ForbiddenDirections(const KIVMathVector& direction, bool parallel) {
    // A tangent is parallel to the direction when it has no component in the plane normal to it,
    // which takes two rows; it is orthogonal when its component along the direction vanishes,
    // which takes one. For direction (0,0,1), parallel forbids x and y, orthogonal forbids z.
    const KIVMathPlane plane({}, direction);
    KIVMathGridOfPoints grid(parallel ? 2 : 1, 1);
    grid.SetPoint(KIVMathPoint(parallel ? plane.GetFirstDirection() : direction), 0, 0);
    if (parallel) grid.SetPoint(KIVMathPoint(plane.GetSecondDirection()), 1, 0);
    return grid;
}

/// The derivative of the displacement, and the length that turns an angle into its tolerance.
struct TangentChange {
    std::vector<double> values;
    double scale;
};

std::optional<TangentChange> ChangeOfSlope(double slope, double direction, bool parallel) {
    // Slopes s and d stand for the tangents (1, s) and (1, d). Parallel is refused when these are
    // orthogonal, 1 + s d = 0, and orthogonal when they coincide, since no small change of slope
    // would then do.
    if (IsNegligible(parallel ? -1 - slope * direction : direction - slope)) return std::nullopt;
    // The target slope is d, or -1/d for a right angle; the caller has already refused d near
    // zero. From slope 0.5 with d = 2, parallel gives a change of 1.5 and orthogonal gives -1.
    return TangentChange{{(parallel ? direction : -1 / direction) - slope}, std::abs(direction)};
}

std::optional<TangentChange> ChangeOfTangent(std::span<const double> tangent, std::span<const double> direction,
                                             bool parallel) {
    const double tangentNorm = std::sqrt(kiv::Dot(tangent, tangent)),
                 directionNorm = std::sqrt(kiv::Dot(direction, direction));
    const double dot = kiv::Dot(tangent, direction), cosine = dot / (tangentNorm * directionNorm);
    // The parallel case divides by the cosine below, so it must stay away from zero. Negating the
    // whole test refuses a NaN cosine too.
    if (!(parallel ? std::abs(cosine) >= kOrthogonalCosine : std::abs(cosine) <= kParallelCosine)) return std::nullopt;

    // A parallel tangent keeps its component along the old one; an orthogonal one loses that along the unit direction.
    const double factor = parallel ? tangentNorm / (cosine * directionNorm) : -dot;
    TangentChange change{{}, parallel ? directionNorm * std::abs(factor) : directionNorm};
    // Parallel, t = (2,0) and d = (1,1): the factor is 2, the new tangent (2,2) and the change
    // (0,2). Orthogonal, t = (3,4) and unit d = (0,1): the change is (0,-4), which leaves (3,0).
    for (std::size_t i = 0; i < tangent.size(); ++i)
        change.values.push_back(factor * direction[i] - (parallel ? tangent[i] : 0));
    return change;
}

/// An array of that one G1 constraint, or null.
template <class Array>
Array* CreateG1Array(int dimension, double parameter, const double* tangent, const double* direction,
                     unsigned char parallel, double angleTolerance) {
    return kiv::HandOutPlateArray([&] {
        const auto array = kiv::NewPlateArray<Array>(1, dimension);
        // The type of the array selects the overload, and with it the kind of constraint.
        const int status = KIVMathPlateGtoCUtilities::G1ToC1CurveConstraint(array.Get(), 0, parameter, tangent,
                                                                            direction, parallel, angleTolerance);
        // On refusal the array is not handed out, so the caller gets null rather than an array
        // with an unset element.
        return status == 0 ? array : nullptr;
    });
}

} // namespace

int KIVMathPlateGtoCUtilities::G1ToC1CurveConstraint(KIVIMathPlateCurvLSCArray* array, int index, double parameter,
                                                     const double* tangent, const double* direction,
                                                     unsigned char parallel, double angleTolerance) {
    if (!HasElement(array, index) || array->GetDimension() != 3) return kiv::kFailure;
    const KIVMathVector t = ReadVector(tangent), d = ReadVector(direction);
    if (IsNegligible(t.Norm())) return Refuse("** Tangente init NULL ");
    if (IsNegligible(d.Norm())) return Refuse("** iDirValues init NULL ");

    // The displacement's derivative must equal -t along each forbidden direction, so that the sum
    // of the two has no component there. Along the other directions it stays free.
    const double cancelling[] = {-t.x, -t.y, -t.z};
    const auto ppcs = kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(KIVMathPlateCurvPinpointConstraint(
        3, parameter, cancelling, 1, KIVMathPlateCurvPinpointConstraint::kDefaultTolerance));
    // A tangent of length |t| that is off by the angle has a stray component of |t| sin(angle):
    // for length 2 and angle 0.01, about 0.02.
    return array->SetConstraint(index, std::sin(angleTolerance) * t.Norm(), ppcs.Get(),
                                ForbiddenDirections(d.Normalized(), parallel));
}

int KIVMathPlateGtoCUtilities::G1ToC1CurveConstraint(KIVIMathPlateCurvPPCArray* array, int index, double parameter,
                                                     const double* tangent, const double* direction,
                                                     unsigned char parallel, double angleTolerance) {
    // The arrays are read directly here, so null is refused first. Both must hold as many values
    // as the array's dimension.
    if (!HasElement(array, index) || array->GetDimension() < 1 || !tangent || !direction) return kiv::kFailure;
    const int n = array->GetDimension();
    const std::span t(tangent, n), d(direction, n);
    if (IsNegligible(kiv::Dot(d, d)))
        return Refuse(" ** KIVMathPlateGtoCUtilities :: G1ToC1CurveConatraint  dirction null ");
    if (IsNegligible(std::sqrt(kiv::Dot(t, t))))
        return Refuse(" ** KIVMathPlateGtoCUtilities :: G1ToC1CurveConatraint  tgt init  null ");

    const auto change = n == 1 ? ChangeOfSlope(t[0], d[0], parallel) : ChangeOfTangent(t, d, parallel);
    if (!change)
        return Refuse(parallel
                          ? " **KIVMathPlateGtoCUtilities::G1ToC1CurveConstraint COS Null "
                          : " ***** KIVMathPlateGtoCUtilities :: G1ToC1CurveConstraint  iDirValues // iTgtValues ");
    // The tangent of the angle times the scale turns the angular tolerance into a length; a
    // parallel result uses the length of the new tangent, so 0.01 at length 3 allows about 0.03.
    return array->SetPPC(index, {n, parameter, change->values.data(), 1, std::tan(angleTolerance) * change->scale});
}

KIVIMathPlateCurvLSCArray* CreateCurveLScalarCArray(int dimension, double parameter, const double* tangent,
                                                    const double* direction, unsigned char parallel,
                                                    double angleTolerance) {
    // The scalar form works with a plane in space, so other dimensions are turned away before
    // anything is allocated.
    if (dimension != 3) return nullptr;
    return CreateG1Array<KIVIMathPlateCurvLSCArrayImp>(dimension, parameter, tangent, direction, parallel,
                                                       angleTolerance);
}

KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* tangent,
                                               const double* direction, unsigned char parallel, double angleTolerance) {
    return CreateG1Array<KIVIMathPlateCurvPPCArrayImp>(dimension, parameter, tangent, direction, parallel,
                                                       angleTolerance);
}

KIVIMathPlateCurvPPCArray* CreateCurvePPCArray(int dimension, double parameter, const double* values,
                                               const double* tangent, const double* direction, unsigned char parallel,
                                               double angleTolerance, double valueTolerance) {
    return kiv::HandOutPlateArray([&] {
        const auto both = kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(2, dimension);
        const KIVMathPlateCurvPinpointConstraint value(dimension, parameter, values, 0, valueTolerance);
        both->SetPPC(0, value);
        const int status = KIVMathPlateGtoCUtilities::G1ToC1CurveConstraint(both.Get(), 1, parameter, tangent,
                                                                            direction, parallel, angleTolerance);
        // When the tangent part is refused, the value alone still holds. It goes into a new array
        // of length one, because the second element of the first array was never set; the length
        // tells the caller which case occurred.
        return status == 0 ? both : kiv::NewPlateArray<KIVIMathPlateCurvPPCArrayImp>(value);
    });
}
