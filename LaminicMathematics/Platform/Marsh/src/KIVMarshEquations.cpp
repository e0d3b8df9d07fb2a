/*
 * Turns the loaded constraints into sources, expressed in the frame, and into rows that combine
 * them. Build drives one Builder over the pinpoints, then the linear-XYZ members, then the
 * linear-scalar ones, and records the boundaries between these groups as it goes. Each constraint
 * goes through Convert; pinpoints may then be folded and merged, whereas linear members are always
 * appended, so that a row can address its members as one consecutive run. The first failure ends
 * the build and leaves the arrays partly filled.
 */
#include "KIVMarshEquations.h"

#include "KIVMarshPixellisation.h"
#include "KIVMathReport.h"
#include "MarshEvaluation.h"

#include <algorithm>

namespace {

constexpr double kCellsPerMergeDistance = 8; // most queries then look into one or two cells

bool IsFinite(double value) {
    return std::isfinite(value);
}
bool IsFinite(const KIVMathVector& value) {
    return value.IsFinite();
}

struct Source {
    KIVMathPoint centre;
    KIVMarshOrders orders;
    KIVMathVector target;
};

// Appends to the equations it is given. The grid and the multiplicities know pinpoints only, so
// their indexes agree with the source indexes only if all pinpoints are added before the first
// linear member.
class Builder {
public:
    Builder(KIVMarshEquations& equations, const KIVMathMarshFunction* preFunction, double mergeDistance)
        : _equations(equations), _frame(equations.frame), _preFunction(preFunction), _mergeDistance(mergeDistance),
          _grid(kCellsPerMergeDistance * _mergeDistance, 0) {}

    int AddPinpoints(const KIVIMathMarshPPCArray& array) {
        for (int i = 0; i < array.GetNbConstraints(); ++i) {
            Source source;
            if (const int code = Convert(array.GetConstraint(i), source)) return code;
            // Folding comes before the search for a twin, so that a pinpoint also merges with one
            // near its mirror image.
            if (_frame.symmetric && source.centre.z < 0) Fold(source);
            const int twin = FindTwin(source);
            if (twin >= 0) {
                // A running mean: targets 2, 4 and 9 give 2, then 2 + 2/2 = 3, then 3 + 6/3 = 5.
                // The centre stays that of the first pinpoint.
                _equations.targets[twin] += (source.target - _equations.targets[twin]) / ++_multiplicities[twin];
                _equations.mergedPoints.push_back(array.GetConstraint(i)->PntConverted());
            } else {
                Append(source);
                _grid.AddPointInPartition(source.centre);
                _multiplicities.push_back(1);
            }
        }
        return 0;
    }

    /// `coefficients` has `rowCount` rows of one entry per member.
    template <class Coefficient>
    int AddLinear(const KIVIMathMarshPPCArray* members, const Coefficient* coefficients, int rowCount,
                  std::vector<KIVMarshEquations::Row<Coefficient>>& rows) {
        if (!members || (rowCount > 0 && !coefficients)) return KIV_REPORT_NULL(kiv::kNullInput);
        const int first = static_cast<int>(_equations.centres.size());
        const int count = members->GetNbConstraints();
        int lowestOrder = KIVMathMarshPinpointConstraint::kMaxOrder * 3;
        for (int k = 0; k < count; ++k) {
            Source source;
            if (const int code = Convert(members->GetConstraint(k), source)) return code;
            // Members are not folded, so each keeps its side of the plane. A snapped member
            // becomes the exact image of an earlier member of the same constraint, not just a near
            // one.
            if (_frame.symmetric && source.centre.z != 0) SnapToMirrorImage(source.centre, first);
            Append(source);
            lowestOrder = std::min(lowestOrder, source.orders.Total());
        }
        for (int i = 0; i < rowCount; ++i, coefficients += count) {
            rows.push_back({first, {coefficients, coefficients + count}});
            auto& row = rows.back();
            // Each order of derivation divides a source by the scale: members of mixed orders must make up for that.
            for (int k = 0; k < count; ++k) {
                // With scale 10 and members of orders 0 and 1, the factors are 1 and 10. Members
                // that share one order keep their coefficients.
                row.coefficients[k] *= std::pow(_frame.scale, _equations.orders[first + k].Total() - lowestOrder);
                // Checked after the scaling, which can overflow a coefficient that was finite when
                // loaded.
                if (!IsFinite(row.coefficients[k])) return KIV_REPORT_NULL(kiv::kNullInput);
            }
        }
        return 0;
    }

private:
    // Subtracts what the identity and the pre-function already contribute, so that the target is
    // only what remains for G to supply.
    int Convert(const KIVMathMarshPinpointConstraint* constraint, Source& source) const {
        if (!constraint || !constraint->Orders().IsWithin(KIVMathMarshPinpointConstraint::kMaxOrder))
            return KIV_REPORT_NULL(kiv::kNullInput);
        const KIVMarshOrders& orders = constraint->Orders();
        KIVMathVector known;
        if (_preFunction) {
            const int code = kiv::EvaluateAt(*_preFunction, constraint->Pnt(), orders, known);
            if (code != 0) return KIV_REPORT("The pre-function fails at a constraint", code);
        }
        source = {_frame.ToFrame(constraint->PntConverted()), orders,
                  _frame.ValueToFrame(constraint->Value() - constraint->IdentityValue() - known)};
        // One division per order: at scale 10, a second derivative of 500 becomes 5.
        for (int order = 0; order < orders.Total(); ++order) source.target /= _frame.scale;
        // A point merges with its own mirror image too.
        if (_frame.symmetric && 2 * std::abs(source.centre.z) <= _mergeDistance) source.centre.z = 0;
        // Testing the results catches non-finite input and overflow alike, before a centre can
        // reach the grid.
        return source.centre.IsFinite() && source.target.IsFinite() ? 0 : KIV_REPORT_NULL(kiv::kNullInput);
    }

    // Reflects a pinpoint through the mirror plane. The target is mirrored too, and changes sign
    // once more for an odd number of derivations in z.
    static void Fold(Source& source) {
        source.centre = KIVMarshFrame::Mirror(source.centre);
        source.target = kiv::ParitySign(source.orders.z) * KIVMarshFrame::Mirror(source.target);
    }

    /// Moves a centre onto the mirror image of a source from `first` on, if one is within the merge distance.
    void SnapToMirrorImage(KIVMathPoint& centre, int first) const {
        // Takes the first member in range, which need not be the nearest.
        for (int j = first; j < std::ssize(_equations.centres); ++j) {
            const KIVMathPoint image = KIVMarshFrame::Mirror(_equations.centres[j]);
            // A source on the plane is its own image and no partner for a member off it.
            if (image.z == 0 || image.DistanceTo(centre) > _mergeDistance) continue;
            centre = image;
            return;
        }
    }

    /// The first pinpoint of the same orders within the merge distance, or -1.
    int FindTwin(const Source& source) {
        int twin = -1;
        _grid.GetIterator(source.centre, _mergeDistance, _near);
        // Orders must match, since a value and a derivative at one point are separate equations.
        // Choosing the lowest index makes the result independent of the order in which the grid
        // yields its points.
        for (int index = _near.Next(); index >= 0; index = _near.Next())
            if (_equations.orders[index] == source.orders && (twin < 0 || index < twin)) twin = index;
        return twin;
    }

    // The three arrays grow together, so that one index describes one source.
    void Append(const Source& source) {
        _equations.centres.push_back(source.centre);
        _equations.orders.push_back(source.orders);
        _equations.targets.push_back(source.target);
    }

    KIVMarshEquations& _equations;
    const KIVMarshFrame& _frame;
    const KIVMathMarshFunction* _preFunction;
    double _mergeDistance;
    KIVMarshPixellisation _grid;
    KIVMarshPixellisation::Iterator _near;
    // How many loaded pinpoints each merged target averages, the first included.
    std::vector<int> _multiplicities;
};

} // namespace

// Expects empty arrays, as it appends without clearing and takes its counts from their sizes.
int KIVMarshEquations::Build(const KIVMathMarshLoads& loads, const KIVMathMarshFunction* preFunction,
                             double mergeDistance) {
    const int count = loads.CountPoints();
    centres.reserve(count);
    orders.reserve(count);
    targets.reserve(count);

    Builder builder(*this, preFunction, mergeDistance);
    for (const auto& array : loads.pinpoints)
        if (const int code = builder.AddPinpoints(*array)) return code;
    // Read after merging, so it may be less than the number of pinpoints loaded.
    pinpointCount = static_cast<int>(centres.size());

    for (const auto& array : loads.linearXYZ)
        for (int i = 0; i < array->GetNbConstraints(); ++i) {
            const KIVMathMxNMatrix* matrix = array->GetCoefficients(i);
            if (!matrix) return KIV_REPORT_NULL(kiv::kNullInput);
            if (const int code =
                    builder.AddLinear(array->GetMembers(i), matrix->GetCoefficients(), matrix->GetNbRows(), vectorRows))
                return code;
        }
    // Equals pinpointCount when there are no linear-XYZ members.
    firstScalarSource = static_cast<int>(centres.size());

    for (const auto& array : loads.linearScalar)
        for (int i = 0; i < array->GetNbConstraints(); ++i)
            if (const int code = builder.AddLinear(array->GetMembers(i), array->GetCoefficients(i),
                                                   array->GetNbEquations(i), scalarRows))
                return code;
    return 0;
}

// Compares exactly, without a tolerance: the slightest change in a centre or coefficient counts as
// another matrix.
bool KIVMarshEquations::HasSameMatrix(const KIVMarshEquations& other) const {
    return frame.symmetric == other.frame.symmetric && pinpointCount == other.pinpointCount &&
           centres == other.centres && orders == other.orders && vectorRows == other.vectorRows &&
           scalarRows == other.scalarRows;
}

// The vectors are indexed over all sources: a row with firstSource 4 and coefficients 2 and -1
// gives twice vector 4 minus vector 5.
KIVMathVector KIVMarshEquations::Combine(const VectorRow& row, const std::vector<KIVMathVector>& bySource) {
    KIVMathVector sum;
    for (int k = 0; k < row.Size(); ++k) sum += row.coefficients[k] * bySource[row.firstSource + k];
    return sum;
}

// Dot products let a row mix components: coefficients (1, 0, 0) and (0, 1, 0) add the first
// vector's x to the second's y.
double KIVMarshEquations::Combine(const ScalarRow& row, const std::vector<KIVMathVector>& bySource) {
    double sum = 0;
    for (int k = 0; k < row.Size(); ++k) sum += row.coefficients[k].Dot(bySource[row.firstSource + k]);
    return sum;
}
