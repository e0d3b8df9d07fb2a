/*
 * Splits a large constraint set into small overlapping problems and blends their solutions into
 * one smooth function. The repartition tells which constraints each problem must meet; the solved
 * functions then come back through setSubFunction, and Blend weights them by the normalised bumps
 * of the domains. The complement has to be solved and set before generateBorderConstraints, which
 * samples it. Problem numbers index the repartition's lists and the function slots alike, with the
 * complement right after the last domain.
 */
#include "KIVPUMMarshGeometry.h"

#include "KIVMarshPixellisation.h"
#include "KIVMathDebugFactory.h"
#include "KIVZMDOutput.h"
#include "MarshEvaluation.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

constexpr short kBoxGeometry = 1;

using Reference = KIVMarshConstraintReference;

// unique drops only neighbouring repeats, hence the sort first. Sorting also gives the increasing
// order that the repartition promises.
void SortWithoutRepeats(std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

/// The positions of a bounded number of points that are as far apart as that number allows.
std::vector<int> SpreadSubset(const std::vector<KIVMathPoint>& points) {
    constexpr std::size_t kMaxCandidates = 4000;
    constexpr int kMaxKept = 200;
    constexpr int kMaxRounds = 40;
    constexpr double kRadiusRatio = 0.7;

    // Thins the input evenly to at most 4000 candidates: 3999 points give a stride of 1 and keep
    // all, 4000 give a stride of 2 and keep 2000, and 7999 keep 4000.
    const std::size_t stride = points.size() / kMaxCandidates + 1;
    std::vector<KIVMathPoint> candidates;
    for (std::size_t i = 0; i < points.size(); i += stride) candidates.push_back(points[i]);

    std::vector<int> kept;
    std::vector<unsigned char> flags;
    const double diagonal = KIVMathBox(candidates).GetExtent().Norm();
    double radius = diagonal > 0 ? diagonal : 1;
    // Starts with the diagonal as the radius and shrinks it by 0.7 a round, keeping the last
    // selection that fits the limit. The loop ends early once every candidate is kept; the cap on
    // rounds ends it when that never happens. Without points it does not run, and the result is
    // empty.
    for (int round = 0; round < kMaxRounds && kept.size() < candidates.size(); ++round, radius *= kRadiusRatio) {
        KIVMarshPixellisation grid(radius, 0);
        grid.FiltrageAlea(static_cast<int>(candidates.size()), candidates.data(), radius, flags);
        // Leaves before kept is cleared, so the selection of the previous, larger radius survives.
        if (grid.GetNbPoints() > kMaxKept) break;
        kept.clear();
        // Flags count candidates; multiplying by the stride turns them back into positions in the
        // full list.
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (flags[i]) kept.push_back(static_cast<int>(i * stride));
    }
    return kept;
}

/// The derivatives of all orders up to given ones, ranked so that each comes after those that it derives from.
class DerivativeRanks {
public:
    // Only y and z need a bound, as x is the most significant digit of a rank. For highest orders
    // (1, 1, 0) there are 2 rows and 1 column, so (1, 0, 0) has rank 2, and At(2) gives (1, 0, 0)
    // back.
    explicit DerivativeRanks(const KIVMarshOrders& highest) : _rows(highest.y + 1), _columns(highest.z + 1) {}

    int Of(const KIVMarshOrders& orders) const { return (orders.x * _rows + orders.y) * _columns + orders.z; }
    KIVMarshOrders At(int rank) const { return {rank / (_rows * _columns), rank / _columns % _rows, rank % _columns}; }

    /// Leibniz's rule: one derivative of a product, from those of its factors.
    KIVMathVector OfProduct(int rank, const std::vector<double>& scalar,
                            const std::vector<KIVMathVector>& vector) const {
        const KIVMarshOrders a = At(rank);
        KIVMathVector sum;
        for (int i = 0; i <= a.x; ++i)
            for (int j = 0; j <= a.y; ++j)
                for (int k = 0; k <= a.z; ++k) {
                    // Ranks are linear in the orders, so rank - part is the rank of the orders
                    // left for the other factor. For the second x derivative the sum is s''v +
                    // 2s'v' + sv''.
                    const int part = Of({i, j, k});
                    sum += Binomial(a.x, i) * Binomial(a.y, j) * Binomial(a.z, k) * scalar[rank - part] * vector[part];
                }
        return sum;
    }

private:
    // Multiplying before dividing keeps every step a whole number: Binomial(4, 2) is 3 * 4 / 2 =
    // 6.
    static double Binomial(int n, int k) { return k == 0 ? 1 : Binomial(n - 1, k - 1) * n / k; }

    int _rows;
    int _columns;
};

/// One derivative of F = N / S, with bumps b_k, S = sum of b_k and N = sum of b_k f_k, over `count` problems. local(k,
/// orders, value) gives a derivative of f_k and returns 0 or a code, which ends the blend; bump(k, orders) gives one of
/// b_k.
template <class Local, class Bump>
int BlendDerivative(std::size_t count, const KIVMarshOrders& orders, Local local, Bump bump, KIVMathVector& value) {
    // The bumps must have a positive sum at the point, since everything is divided by it. Both
    // callers deal beforehand with a point that no domain holds.
    const DerivativeRanks ranks(orders);
    const int rankCount = ranks.Of(orders) + 1;
    std::vector<double> bumps(rankCount), sum(rankCount);
    std::vector<KIVMathVector> locals(rankCount), weighted(rankCount), blended(rankCount);
    for (std::size_t k = 0; k < count; ++k)
        for (int rank = 0; rank < rankCount; ++rank) {
            // The product at a rank reads only this rank and lower ones, which are already filled
            // for the same k. That lets one pair of buffers serve all problems, although higher
            // ranks still hold values of the previous one.
            if (const int code = local(k, ranks.At(rank), locals[rank])) return code;
            bumps[rank] = bump(k, ranks.At(rank));
            sum[rank] += bumps[rank];
            weighted[rank] += ranks.OfProduct(rank, bumps, locals);
        }
    // Each derivative of F is still 0 when its turn comes, so the product leaves out just its own term.
    for (int rank = 0; rank < rankCount; ++rank)
        blended[rank] = (weighted[rank] - ranks.OfProduct(rank, sum, blended)) / sum[0];
    // The requested orders have the highest rank, so they come last. A first derivative is F' =
    // (N' - S'F) / S: with S = 2, S' = 1, N = 6 and N' = 5, F is 3 and F' is (5 - 3) / 2 = 1.
    value = blended.back();
    return 0;
}

} // namespace

KIVRef<KIVPUMMarshGeometry> CreateKIVPUMMarshGeometry(double pointsPerBox, double covering,
                                                      std::vector<KIVMathPoint> points, KIVMathBox box, bool complement,
                                                      short kind, double radius) {
    // The negated comparison refuses NaN as well as values below 1.
    if (points.empty() || !(pointsPerBox >= 1) || kind != kBoxGeometry) return {};
    for (const KIVMathPoint& point : points) {
        if (!point.IsFinite()) return {};
        box.AddInside(point);
    }
    // Finite corners can still lie so far apart that the extent overflows, so the size and
    // position of the grown box are tested too.
    if (!std::isfinite(box.GetExtent().Norm() + box.GetCenter().AsVector().Norm())) return {};
    return new KIVPUMMarshGeometry({std::move(points), box, pointsPerBox, covering, radius}, complement);
}

// The members are initialised in the order of their declaration, so the later ones can read
// _domains after the move. The slot for the outer space exists even without a complement, which
// keeps idComplement() a valid index into _functions.
KIVPUMMarshGeometry::KIVPUMMarshGeometry(KIVPUMMarshDomains domains, bool complement)
    : _domains(std::move(domains)), _hasComplement(complement && !_domains.IsWholeSpace()),
      _functions(_domains.Size() + 1) {}

std::vector<int> KIVPUMMarshGeometry::problemsId() const {
    std::vector<int> ids(_domains.Size() + (_hasComplement ? 1 : 0));
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

std::vector<int> KIVPUMMarshGeometry::ProblemsContaining(const KIVIMathMarshPPCArray& constraints) const {
    std::vector<int> ids;
    for (int i = 0; i < constraints.GetNbConstraints(); ++i)
        if (const KIVMathMarshPinpointConstraint* constraint = constraints.GetConstraint(i))
            for (const int id : ProblemsContaining(constraint->PntConverted())) ids.push_back(id);
    SortWithoutRepeats(ids);
    return ids;
}

KIVPUMMarshRepartition KIVPUMMarshGeometry::getConstraintsRepartition(const KIVMathMarshLoads& loads) const {
    // One empty list per problem; the complement has a list only if there is a complement.
    const KIVPUMMarshRepartition::Map empty(problemsId().size());
    KIVPUMMarshRepartition repartition{empty, empty, empty};

    // A problem that ignored a pinpoint at one of its members would settle on a second value for that place.
    std::map<kiv::Place, std::vector<int>> holders;
    // Must run for both linear kinds before the pinpoints are shared out, because it fills the
    // holders that they look up.
    const auto shareLinear = [&](const auto& arrays, KIVPUMMarshRepartition::Map& map) {
        kiv::ForEachEntry(arrays, [&](const auto& array, Reference reference) {
            const KIVIMathMarshPPCArray* members = array.GetMembers(reference.index);
            if (!members) return;
            // A domain that takes the constraint is recorded at all its members, even those
            // outside it. With one member in domain 0 and another in domain 3, both domains get
            // the constraint and the pinpoints at both members.
            for (const int id : ProblemsContaining(*members)) {
                map[id].push_back(reference);
                for (int i = 0; i < members->GetNbConstraints(); ++i)
                    if (const auto* member = members->GetConstraint(i)) holders[kiv::PlaceOf(*member)].push_back(id);
            }
        });
    };
    shareLinear(loads.linearXYZ, repartition.linearXYZ);
    shareLinear(loads.linearScalar, repartition.linearScalar);

    std::vector<Reference> values;
    std::vector<KIVMathPoint> valuePoints;
    kiv::ForEachEntry(loads.pinpoints, [&](const KIVIMathMarshPPCArray& array, Reference reference) {
        const KIVMathMarshPinpointConstraint* pinpoint = array.GetConstraint(reference.index);
        if (!pinpoint) return;
        // A recorded place already lists the domains around it, since its member was among the
        // points searched. The match is by equal coordinates, without a tolerance.
        const auto held = holders.find(kiv::PlaceOf(*pinpoint));
        std::vector<int> ids = held != holders.end() ? held->second : ProblemsContaining(pinpoint->PntConverted());
        // Several constraints may share a member and record the same domain repeatedly; a repeat
        // here would give that domain the pinpoint twice.
        SortWithoutRepeats(ids);
        for (const int id : ids) repartition.pinpoints[id].push_back(reference);
        // The complement meets values only, so pinpoints on derivatives stop here.
        if (!_hasComplement || pinpoint->Orders().Total() != 0) return;
        values.push_back(reference);
        valuePoints.push_back(pinpoint->PntConverted());
    });
    // The positions apply to values because both lists grow together. Without a complement they
    // are empty, so its missing list is never touched.
    for (const int i : SpreadSubset(valuePoints)) repartition.pinpoints[idComplement()].push_back(values[i]);
    return repartition;
}

// Gives null as well when the array cannot be created or the complement fails at one of the
// points, rather than a partly filled array.
KIVRef<KIVIMathMarshPPCArray> KIVPUMMarshGeometry::generateBorderConstraints() const {
    const KIVMathMarshFunction* complement = _functions.back().Get();
    if (!complement) return {};
    const std::vector<KIVMathPoint> points = _domains.RimPoints();
    auto array = KIVRef<KIVIMathMarshPPCArray>::Adopt(CreateMarshPPCArray(static_cast<int>(points.size())));
    for (int i = 0; array && i < array->GetNbConstraints(); ++i) {
        KIVMathVector displacement;
        if (complement->Evaluate(points[i], displacement) != 0) return {};
        // The function gives a displacement, while a pinpoint takes the place where its point
        // should end up.
        array->SetConstraint(i, {points[i], points[i] + displacement});
    }
    return array;
}

double KIVPUMMarshGeometry::Bump(int id, const KIVMathPoint& point, const KIVMarshOrders& orders) const {
    return id == idComplement() ? _domains.OuterBump(point, orders) : _domains.Bump(id, point, orders);
}

double KIVPUMMarshGeometry::EvaluateSubWeight(int id, const KIVMathPoint& point) const {
    const std::vector<int> ids = ProblemsContaining(point);
    // Outside all domains only the space beyond the core counts, so it has the whole weight.
    if (ids.empty()) return id == idComplement() ? 1 : 0;
    // The outer bump counts even without a complement, which is what makes F fade to 0 there.
    // Bumps of 0.3 and 0.1 with an outer bump of 0 give weights of 0.75 and 0.25.
    double total = Bump(idComplement(), point, {});
    for (const int other : ids) total += Bump(other, point, {});
    return Bump(id, point, {}) / total;
}

int KIVPUMMarshGeometry::EvaluateSubFunctionDeriv(int id, const KIVMathPoint& point, const KIVMarshOrders& orders,
                                                  KIVMathVector& value) const {
    value = {};
    const KIVMathMarshFunction* function = _functions.at(id).Get();
    return function ? kiv::EvaluateAt(*function, point.AsVector(), orders, value) : 0;
}

int KIVPUMMarshGeometry::Blend(const KIVMathPoint& point, const KIVMarshOrders& orders, KIVMathVector& value) const {
    std::vector<int> ids = ProblemsContaining(point);
    // The weight is constantly 1 out here, so the derivative of F is that of the complement's
    // function alone.
    if (ids.empty()) return EvaluateSubFunctionDeriv(idComplement(), point, orders, value);
    // Inside the core the outer bump is 0 along with its first and second derivatives, so leaving
    // the complement out changes nothing and spares its evaluation.
    if (Bump(idComplement(), point, {}) > 0) ids.push_back(idComplement());
    return BlendDerivative(
        ids.size(), orders,
        [&](std::size_t k, const KIVMarshOrders& at, KIVMathVector& local) {
            return EvaluateSubFunctionDeriv(ids[k], point, at, local);
        },
        [&](std::size_t k, const KIVMarshOrders& at) { return Bump(ids[k], point, at); }, value);
}

int KIVPUMMarshGeometry::BlendMeeting(const KIVMathPoint& point, std::span<const Meeting> meetings,
                                      std::span<KIVMathVector> values) const {
    std::vector<int> ids = ProblemsContaining(point);
    if (ids.empty()) {
        for (std::size_t i = 0; i < meetings.size(); ++i)
            if (const int code = EvaluateSubFunctionDeriv(idComplement(), point, meetings[i].orders, values[i]))
                return code;
        return 0;
    }
    // Positions below this count are domains; a complement added next comes after them and so
    // keeps its own values.
    const std::size_t domainCount = ids.size();
    if (Bump(idComplement(), point, {}) > 0) ids.push_back(idComplement());

    // Per orders, the derivative of each function and of each bump, in the order of ids.
    using Key = std::array<int, 3>;
    std::map<Key, std::vector<KIVMathVector>> functions;
    std::map<Key, std::vector<double>> bumps;
    int code = 0;
    // Evaluates all functions when orders are first asked for and reuses them afterwards.
    // References into a std::map survive later insertions. The first failure stays in code and
    // stops further evaluations.
    const auto functionsOf = [&](const KIVMarshOrders& orders) -> const std::vector<KIVMathVector>& {
        const auto [place, isNew] = functions.try_emplace({orders.x, orders.y, orders.z}, ids.size());
        for (std::size_t k = 0; isNew && k < ids.size() && code == 0; ++k)
            code = EvaluateSubFunctionDeriv(ids[k], point, orders, place->second[k]);
        return place->second;
    };
    const auto bumpsOf = [&](const KIVMarshOrders& orders) -> const std::vector<double>& {
        const auto [place, isNew] = bumps.try_emplace({orders.x, orders.y, orders.z}, ids.size());
        for (std::size_t k = 0; isNew && k < ids.size(); ++k) place->second[k] = Bump(ids[k], point, orders);
        return place->second;
    };

    // As in Blend, with each domain's own derivative of the meeting's orders replaced by its target.
    for (std::size_t i = 0; i < meetings.size(); ++i) {
        const Meeting& meeting = meetings[i];
        BlendDerivative(
            ids.size(), meeting.orders,
            [&](std::size_t k, const KIVMarshOrders& at, KIVMathVector& local) {
                // The lambda returns 0 in any case, and a failure in functionsOf is picked up from
                // code after the blend. For a target of 4, one domain of weight 0.75 and a
                // complement that gives 2, the value is 3 + 0.5 = 3.5, which is 0.5 short.
                local = k < domainCount && at == meeting.orders ? meeting.target : functionsOf(at)[k];
                return 0;
            },
            [&](std::size_t k, const KIVMarshOrders& at) { return bumpsOf(at)[k]; }, values[i]);
        if (code != 0) return code;
    }
    return 0;
}

// The first function that is set answers for all; without one the scale is 1.
double KIVPUMMarshGeometry::GetScale() const {
    for (const auto& function : _functions)
        if (function) return function->GetScale();
    return 1;
}

void KIVPUMMarshGeometry::Display(KIVMathDebugFactory& factory) const {
    constexpr int kColourCount = 16;
    for (int id = 0; id < _domains.Size(); ++id) {
        const KIVMathPoint &low = _domains.GetBox(id).GetLowLimit(), &high = _domains.GetBox(id).GetHighLimit();
        // Bits 1, 2 and 4 choose the high side in x, y and z.
        const auto corner = [&](int bits) {
            return KIVMathPoint((bits & 1 ? high : low).x, (bits & 2 ? high : low).y, (bits & 4 ? high : low).z);
        };
        // An edge is drawn only from its end on the low side, so each of the 12 appears once:
        // corner 0 starts three, corner 7 none.
        for (int bits = 0; bits < 8; ++bits)
            for (const int axis : {1, 2, 4})
                if (!(bits & axis)) factory.DrawSegment(corner(bits), corner(bits | axis), {id % kColourCount, 0});
    }
}

void KIVPUMMarshGeometry::displayStats() const {
    KIVZMDOutput::GetOut() << "Partition of unity: " << _domains.Size() << " domains, "
                           << (_hasComplement ? "with" : "without") << " a complement" << '\n';
}
