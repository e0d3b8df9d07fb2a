#pragma once

#include "KIVMarsh3DBox.h"
#include "KIVMathMarshExternFunction.h"

#include <optional>

/// Weighted centres that all carry the same derivative of the kernel, laid out for fast sums: one array per coordinate,
/// and sorted into boxes when the kernel is compact. Immutable.
class KIVMarshSourceGroup {
public:
    KIVMarshSourceGroup(const KIVMarshOrders& orders, std::span<const KIVMathPoint> centres,
                        std::span<const KIVMathVector> weights, const KIVMathMarshExternFunction& kernel);

    /// The given derivative of the sum of weight x D^orders phi(point - centre), with the constructor's kernel.
    KIVMathVector Sum(const KIVMathMarshExternFunction& kernel, const KIVMathPoint& point,
                      const KIVMarshOrders& derivative) const;

    /// Adds the first component of the sum itself at each point. The thread count does not change it.
    void AddFirstSums(const KIVMathMarshExternFunction& kernel, std::span<const KIVMathPoint> points, double* sums,
                      int threadCount) const;

    const KIVMarshOrders& GetOrders() const { return _orders; }

private:
    /// Calls visit(KIVMarshSourceRun) on runs that hold all the centres that act on the point, and on its whole box.
    template <class Visit>
    void ForEachRunNear(const KIVMathPoint& point, Visit visit) const;
    KIVMarshSourceRun Run(const KIVMarsh3DBox& stretch) const;

    KIVMarshOrders _orders;
    int _count;
    std::optional<KIVMarshBoxList> _boxes;
    std::vector<double> _columns; // x, y, z and the three weights
};
