/*
 * Holds the sources, coefficients and frame of a radial-basis function and evaluates it with its
 * derivatives. SetSources stores the centres and zeroes the coefficients, a caller fills these in
 * through the live array, and ForceFunctionOK(true) copies the centres' share into signed and
 * mirrored groups. Evaluation maps the point into the frame, lets ChainRule turn the caller's axes
 * into frame axes, and adds the group sums to the polynomial. Polynomial coefficients are read
 * live, whereas the groups keep their copy until the next ForceFunctionOK.
 */
#include "KIVMathMarshFunctionImp.h"

#include "KIVMarshMultipole.h"
#include "MarshCodes.h"
#include "MarshEvaluation.h"
#include "MarshRecords.h"

#include <algorithm>
#include <new>

// A source's own orders, up to kMaxOrder on each of three axes, add to those asked for, and
// Derivative has fixed arrays that end at kMaxTotalOrder.
static_assert(kiv::kMaxEvaluationOrder + 3 * KIVMathMarshPinpointConstraint::kMaxOrder <=
              KIVMathMarshExternFunction::kMaxTotalOrder);

KIVMathMarshFunctionImp::KIVMathMarshFunctionImp(Setup setup) : _setup(std::move(setup)) {
    const int order = _setup.order;
    // Order 2 gives 2 * 3 * 4 / 6 = 4 monomials, in the order 1, z, y, x; order 0 gives none.
    _monomials.reserve(CountTerms(order));
    for (int i = 0; i < order; ++i)
        for (int j = 0; i + j < order; ++j)
            for (int k = 0; i + j + k < order; ++k) _monomials.push_back({i, j, k});
    _coefficients.resize(3 * _monomials.size());
}

KIVMathMarshFunctionImp::~KIVMathMarshFunctionImp() {
    kiv::ReleaseNested(std::move(_setup.preFunction));
}

unsigned char KIVMathMarshFunctionImp::IsAKindOf(const char* className) const {
    return kiv::IsOneOf(className, {"KIVMathMarshFunctionImp"}) || KIVMathMarshSolvingFunction::IsAKindOf(className);
}

int KIVMathMarshFunctionImp::Clone(KIVMathMarshFunction*& copy, unsigned char withPreFunction) const try {
    copy = nullptr;
    auto* clone = new KIVMathMarshFunctionImp(*this);
    // The member-wise copy has taken over the reference to the pre-function, so it is dropped here
    // when not wanted.
    if (!withPreFunction) clone->_setup.preFunction = {};
    copy = clone;
    return 0;
} catch (const std::bad_alloc&) {
    return KIV_REPORT_NULL(kiv::kNullInput);
}

KIVRef<KIVMathMarshFunctionImp> KIVMathMarshFunctionImp::CopyWith(Setup setup) const {
    // The copied monomials, coefficients and groups were made with this kernel and order, so the
    // given ones must not replace them.
    setup.kernel = _setup.kernel;
    setup.order = _setup.order;
    KIVRef<KIVMathMarshFunctionImp> copy = new KIVMathMarshFunctionImp(*this);
    copy->_setup = std::move(setup);
    return copy;
}

void KIVMathMarshFunctionImp::SetSources(const KIVMarshFrame& frame, std::vector<KIVMathPoint> centres,
                                         std::vector<KIVMarshOrders> orders) {
    // The groups, boxes and multipole all derive from the old centres, so they go before new ones
    // arrive.
    ForceFunctionOK(false);
    CleanBoxes();
    _fast.reset();
    // The triples of the centres come first and those of the monomials follow, so monomial m is
    // triple centres.size() + m. The size has to be read before centres is moved from.
    _coefficients.assign(3 * (centres.size() + _monomials.size()), 0.0);
    _frame = frame;
    _centres = std::move(centres);
    _orders = std::move(orders);
}

KIVMathTransformation KIVMathMarshFunctionImp::InverseMap() const {
    KIVMathTransformation inverse;
    _frame.map.Inverse(inverse); // a solve refuses a singular map
    return inverse;
}

KIVMathPoint KIVMathMarshFunctionImp::GetCenter() const {
    return InverseMap() * _frame.centre;
}

std::vector<KIVMathPoint> KIVMathMarshFunctionImp::CopyCenters() const {
    const KIVMathTransformation inverse = InverseMap();
    std::vector<KIVMathPoint> points = _centres;
    // Undoes the frame from the inside out: with scale 2, a frame coordinate of 4 lies 2 from the
    // centre, and the inverse map comes last.
    for (KIVMathPoint& point : points) point = inverse * (_frame.centre + point.AsVector() / _frame.scale);
    return points;
}

int KIVMathMarshFunctionImp::GetCoefficients(const double*& coefficients, int& centreCount, int& termCount) const {
    coefficients = _coefficients.data();
    centreCount = static_cast<int>(_centres.size());
    termCount = static_cast<int>(_monomials.size());
    return 0;
}

int KIVMathMarshFunctionImp::GetCoefficients(double*& coefficients, int& centreCount, int& termCount) {
    const double* readOnly = nullptr;
    coefficients = _coefficients.data();
    return GetCoefficients(readOnly, centreCount, termCount);
}

void KIVMathMarshFunctionImp::ForceFunctionOK(bool ok) {
    // Evaluation stays forbidden until the groups are complete, also if building them throws.
    _ok = false;
    _groups.clear();
    if (!ok || !_setup.kernel) return;
    std::vector<KIVMarshOrders> grouped;
    for (const KIVMarshOrders& orders : _orders) {
        // One group serves all sources with equal orders, since within a group the kernel
        // derivative is the same.
        if (std::find(grouped.begin(), grouped.end(), orders) != grouped.end()) continue;
        grouped.push_back(orders);
        const Sources sources = CollectSources(orders);
        _groups.emplace_back(orders, sources.centres, sources.weights, *_setup.kernel);
    }
    // Weights may have changed since the multipole was made; it must match them before evaluation
    // is allowed.
    if (_fast) _fast->multipole = CurrentMultipole(_fast->accuracy);
    _ok = true;
}

/// The sources of the given orders, signed and mirrored.
KIVMathMarshFunctionImp::Sources KIVMathMarshFunctionImp::CollectSources(const KIVMarshOrders& orders) const {
    std::vector<KIVMathPoint> centres;
    std::vector<KIVMathVector> weights;
    centres.reserve(_centres.size());
    weights.reserve(_centres.size());
    for (std::size_t j = 0; j < _centres.size(); ++j) {
        if (_orders[j] != orders) continue;
        // The stored coefficient belongs to a derivative taken at the centre, and moving it to the
        // difference u - u_j changes the sign once per order.
        const KIVMathVector weight = kiv::ParitySign(orders.Total()) * GetTriple(j);
        centres.push_back(_centres[j]);
        weights.push_back(weight);
        if (!_frame.symmetric) continue;
        centres.push_back(KIVMarshFrame::Mirror(_centres[j]));
        // Reflection reverses a derivative in z, so a source of z order 1 gets one more change of
        // sign and one of z order 2 does not.
        weights.push_back(kiv::ParitySign(orders.z) * KIVMarshFrame::Mirror(weight));
    }
    return {std::move(centres), std::move(weights)};
}

const KIVMarshBoxList* KIVMathMarshFunctionImp::BuildListofBoxes() {
    if (!_boxes && _setup.kernel && _setup.kernel->IsCompact()) _boxes.emplace(_centres, _setup.kernel->GetSupport());
    return GetBoxes();
}

double KIVMathMarshFunctionImp::Polm(const KIVMathPoint& u, const KIVMarshOrders& exponents,
                                     const KIVMarshOrders& orders) {
    double value = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const int left = exponents[axis] - orders[axis];
        if (left < 0) return 0;
        // The first derivative of u^3 has left = 2 and gives 3 * u^2, the second gives 3 * 2 * u,
        // and a fourth is 0 by the test above.
        for (int k = exponents[axis]; k > left; --k) value *= k;
        for (int k = 0; k < left; ++k) value *= u[axis];
    }
    return value;
}

KIVMathVector KIVMathMarshFunctionImp::SumPolynomial(const KIVMathPoint& u, const KIVMarshOrders& orders) const {
    KIVMathVector sum;
    for (std::size_t m = 0; m < _monomials.size(); ++m)
        sum += Polm(u, _monomials[m], orders) * GetTriple(_centres.size() + m);
    return sum;
}

KIVMathVector KIVMathMarshFunctionImp::SumSources(const KIVMathPoint& u, const KIVMarshOrders& orders) const {
    KIVMathVector sum;
    // The multipole replaces the group of plain sources when no derivative is asked for; other
    // cases are summed directly.
    for (const KIVMarshSourceGroup& group : _groups)
        sum += IsSummedFast(group, orders) ? _fast->multipole->Sum(u) : group.Sum(*_setup.kernel, u, orders);
    return sum;
}

/// Takes the `pending` derivatives, along the caller's axes, of the derivative `inFrame` of G.
KIVMathVector KIVMathMarshFunctionImp::ChainRule(const KIVMathPoint& u, KIVMarshOrders pending,
                                                 const KIVMarshOrders& inFrame) const {
    // Each level uses up one of the caller's derivatives and branches over the frame axes. With an
    // identity map and scale 2, a second x derivative follows a single path and picks up the
    // factor 2 * 2 = 4.
    if (pending.Total() == 0) return EvaluateInFrame(u, inFrame);
    const int axis = pending.x > 0 ? 0 : pending.y > 0 ? 1 : 2;
    --pending[axis];
    KIVMathVector sum;
    for (int frameAxis = 0; frameAxis < 3; ++frameAxis) {
        const double slope = _frame.scale * _frame.map.GetMatrix().GetCoef(frameAxis, axis);
        if (slope == 0) continue;
        KIVMarshOrders next = inFrame;
        ++next[frameAxis];
        sum += slope * ChainRule(u, pending, next);
    }
    return sum;
}

int KIVMathMarshFunctionImp::Evaluate(const KIVMathVector& point, KIVMathVector& value) const {
    return EvaluateDerivative(point, 0, 0, 0, value);
}

int KIVMathMarshFunctionImp::EvaluateDerivative(const KIVMathVector& point, int idx, int idy, int idz,
                                                KIVMathVector& value) const {
    // The point is read before value is cleared, because both may be the same object.
    const KIVMathPoint u = _frame.ToFrame(KIVMathPoint(point));
    const KIVMarshOrders orders{idx, idy, idz};
    value = {};
    if (!_ok) return kiv::kWrongState;
    if (!kiv::CanEvaluate(orders)) return kiv::kNotSupported;
    if (!u.IsFinite()) return kiv::kFailure;
    value = _frame.ValueFromFrame(ChainRule(u, orders, {}));
    // The early refusals leave value at zero, while a result that is not finite stays in value
    // beside the failure code.
    return value.IsFinite() ? 0 : kiv::kFailure;
}
