#include "KIVMarshSourceGroup.h"

namespace {

KIVMathVector SumRun(const KIVMathMarshExternFunction& kernel, const KIVMathPoint& point, const KIVMarshOrders& orders,
                     const KIVMarshSourceRun& run) {
    if (orders.Total() == 0) return kernel.Sum(point, run);
    const double reach = kernel.IsCompact() ? kernel.GetSupport() * kernel.GetSupport() : KIVdoubleMax;
    KIVMathVector sum;
    for (int i = 0; i < run.count; ++i) {
        const KIVMathVector d = point - KIVMathPoint(run.x[i], run.y[i], run.z[i]);
        if (d.SquareNorm() >= reach) continue;
        sum += kernel.Derivative(d, orders) * KIVMathVector(run.weightX[i], run.weightY[i], run.weightZ[i]);
    }
    return sum;
}

} // namespace

KIVMarshSourceGroup::KIVMarshSourceGroup(const KIVMarshOrders& orders, std::span<const KIVMathPoint> centres,
                                         std::span<const KIVMathVector> weights,
                                         const KIVMathMarshExternFunction& kernel)
    : _orders(orders), _count(static_cast<int>(centres.size())), _columns(6 * centres.size()) {
    if (kernel.IsCompact()) _boxes.emplace(centres, kernel.GetSupport());
    const std::size_t count = centres.size();
    for (std::size_t place = 0; place < count; ++place) {
        const std::size_t source = _boxes ? _boxes->GetCentres()[place] : place;
        for (int axis = 0; axis < 3; ++axis) {
            _columns[axis * count + place] = centres[source][axis];
            _columns[(3 + axis) * count + place] = weights[source][axis];
        }
    }
}

KIVMarshSourceRun KIVMarshSourceGroup::Run(const KIVMarsh3DBox& stretch) const {
    const auto column = [&](std::ptrdiff_t index) { return _columns.data() + index * _count + stretch.first; };
    return {column(0), column(1), column(2), column(3), column(4), column(5), stretch.count};
}

KIVMathVector KIVMarshSourceGroup::Sum(const KIVMathMarshExternFunction& kernel, const KIVMathPoint& point,
                                       const KIVMarshOrders& derivative) const {
    const KIVMarshOrders orders = _orders + derivative;
    if (!_boxes) return SumRun(kernel, point, orders, Run({0, _count}));

    KIVMathVector sum;
    const KIVMarsh3DBox::Id id = _boxes->GetId(point);
    for (int neighbour = 0; neighbour < KIVMarsh3DBox::kAdjacentCount; ++neighbour)
        if (const KIVMarsh3DBox* box = _boxes->Find(KIVMarsh3DBox::GetAdjacentId(id, neighbour)))
            sum += SumRun(kernel, point, orders, Run(*box));
    return sum;
}
