/*
 * Divides a point set into overlapping boxes and gives each a smooth bump that vanishes at its
 * faces. The constructor splits the points into a binary tree, then clips each leaf's cell to the
 * core (the given box grown by a rim) and widens it into a domain. Inner nodes store a box around
 * their children's domains, which lets Containing skip whole branches. Bump and OuterBump give
 * weights or their derivatives, and RimPoints gives positions just beyond the core. The points
 * themselves are needed only during construction.
 */
#include "KIVPUMMarshDomains.h"

#include <algorithm>

namespace {

constexpr std::ptrdiff_t kMinPoints = 20; // fewer make a poor local fit
constexpr double kMaxCrowding = 3;        // points in a domain, relative to what an even density would put there
constexpr double kMinRim = 0.01;          // of the diagonal: keeps the rim's points beyond any usual merge distance
constexpr int kMarginAttempts = 64;

double Longest(const KIVMathVector& extent) {
    return std::max({extent.x, extent.y, extent.z});
}

bool IsStrictlyInside(const KIVMathBox& box, const KIVMathPoint& point) {
    const KIVMathPoint &low = box.GetLowLimit(), &high = box.GetHighLimit();
    return low.x < point.x && point.x < high.x && low.y < point.y && point.y < high.y && low.z < point.z &&
           point.z < high.z;
}

/// Empty when they do not meet.
KIVMathBox Intersection(const KIVMathBox& a, const KIVMathBox& b) {
    KIVMathPoint low, high;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::max(a.GetLowLimit()[axis], b.GetLowLimit()[axis]);
        high[axis] = std::min(a.GetHighLimit()[axis], b.GetHighLimit()[axis]);
    }
    return {low, high};
}

/// Moves about `wanted` of the lowest points along the axis to the front, without parting points of equal coordinate,
/// and returns their number. The points have some extent along the axis, so neither side is empty.
std::ptrdiff_t PartitionNear(std::span<KIVMathPoint> points, int axis, std::ptrdiff_t wanted) {
    // For the coordinates 1, 2, 2, 2, 5 and `wanted` 2, the pivot is 2, `below` is 1 and `upTo` is
    // 4. Cutting at 1 is nearer to 2 than cutting at 4, so 1 is returned and the equal points stay
    // together.
    const auto first = points.begin(), last = points.end();
    std::nth_element(first, first + wanted, last, [=](const auto& a, const auto& b) { return a[axis] < b[axis]; });
    const double pivot = points[wanted][axis];
    const auto below = std::partition(first, first + wanted, [=](const auto& p) { return p[axis] < pivot; }) - first;
    const auto upTo = std::partition(first + wanted, last, [=](const auto& p) { return p[axis] == pivot; }) - first;
    return below > 0 && (upTo == std::ssize(points) || wanted - below <= upTo - wanted) ? below : upTo;
}

/// A derivative of d^3, where d changes at the given rate.
double CubeDerivative(double d, double rate, int order) {
    switch (order) {
    case 0: return d * d * d;
    case 1: return 3 * d * d * rate;
    case 2: return 6 * d * rate * rate;
    case 3: return 6 * rate * rate * rate;
    default: return 0;
    }
}

/// A derivative of (1 - t^2)^3, t going from -1 at `low` to 1 at `high`. Taken as (1 + t)^3 (1 - t)^3, it stays
/// positive up to the very ends.
double AxisBump(double x, double low, double high, int order) {
    // The product rule applied to rising^3 times falling^3. `falling` shrinks as x grows, hence
    // its negative rate. The binomial is updated from term to term: for order 2 it runs through 1,
    // 2, 1.
    const double rate = 2 / (high - low), rising = (x - low) * rate, falling = (high - x) * rate;
    double sum = 0, binomial = 1;
    for (int k = 0; k <= order; ++k) {
        sum += binomial * CubeDerivative(rising, rate, k) * CubeDerivative(falling, -rate, order - k);
        binomial = binomial * (order - k) / (k + 1);
    }
    return sum;
}

} // namespace

KIVPUMMarshDomains::KIVPUMMarshDomains(std::vector<KIVMathPoint> points, const KIVMathBox& box, double pointsPerCell,
                                       double covering, double reach)
    : _points(std::move(points)), _core(box) {
    AddNode({{-KIVdoubleMax, -KIVdoubleMax, -KIVdoubleMax}, {KIVdoubleMax, KIVdoubleMax, KIVdoubleMax}}, 0,
            std::ssize(_points));
    Split(0, pointsPerCell);

    const double diagonal = box.GetExtent().Norm();
    // Grows with the distance from the origin as well as with the size, so that adding it to a
    // coordinate is not lost in rounding.
    _thinnest = 1e-12 * diagonal + 1e-15 * (box.GetCenter().AsVector().Norm() + diagonal);
    _rim = ChooseRim(diagonal, reach);
    _core.Inflate(_rim);
    // Children are stored after their parent, so going backwards finishes both children's reaches
    // before the parent combines them. Clipping also replaces the infinite limits inherited from
    // the root.
    for (auto node = _nodes.rbegin(); node != _nodes.rend(); ++node) {
        node->cell = Intersection(node->cell, _core);
        if (node->child == 0) {
            node->reach = Widen(node->cell, ChooseMargin(*node, pointsPerCell, covering));
        } else {
            node->reach = _nodes[node->child].reach;
            node->reach.AddInside(_nodes[node->child + 1].reach.GetLowLimit());
            node->reach.AddInside(_nodes[node->child + 1].reach.GetHighLimit());
        }
    }
    // Assigning a new vector releases the memory. CountInside reads these points, so it must not
    // be called after this.
    _points = std::vector<KIVMathPoint>();
}

void KIVPUMMarshDomains::AddNode(const KIVMathBox& cell, std::ptrdiff_t first, std::ptrdiff_t count) {
    _nodes.push_back({cell, KIVMathBox(std::span(_points).subspan(first, count)), {}, first, count});
}

void KIVPUMMarshDomains::Split(int number, double pointsPerCell) {
    // A copy, because AddNode may reallocate `_nodes` and leave a reference dangling.
    const Node node = _nodes[number];
    const KIVMathVector extent = node.bounds.GetExtent();
    const auto cellCount = static_cast<std::ptrdiff_t>(std::ceil(static_cast<double>(node.count) / pointsPerCell));
    // Points that all coincide cannot be parted, so they stay in one leaf however many they are.
    if (cellCount < 2 || Longest(extent) == 0) {
        _nodes[number].domain = Size();
        _leaves.push_back(number);
        return;
    }
    // An odd number of cells is cut beside the median, so that they all come out full whatever the number of points.
    const int axis = extent.x == Longest(extent) ? 0 : extent.y == Longest(extent) ? 1 : 2;
    // With 50 points at 20 per cell, three cells are needed: 50 * 1 / 3 puts 16 points below, and
    // the other 34 later split into 17 and 17, if no coordinates tie.
    const std::ptrdiff_t below = PartitionNear(std::span(_points).subspan(node.first, node.count), axis,
                                               node.count * (cellCount / 2) / cellCount);
    // The second child always follows the first, so one index serves both. 0 can mark a leaf
    // because the root is nobody's child.
    const int child = _nodes[number].child = static_cast<int>(_nodes.size());
    AddNode(node.cell, node.first, below);
    AddNode(node.cell, node.first + below, node.count - below);

    KIVMathPoint high = node.cell.GetHighLimit(), low = node.cell.GetLowLimit();
    // The cut lies midway between the two groups of points: 2 and 6 give 4. Halving before adding
    // avoids overflow.
    high[axis] = low[axis] =
        0.5 * _nodes[child].bounds.GetHighLimit()[axis] + 0.5 * _nodes[child + 1].bounds.GetLowLimit()[axis];
    _nodes[child].cell = {node.cell.GetLowLimit(), high};
    _nodes[child + 1].cell = {low, node.cell.GetHighLimit()};
    Split(child, pointsPerCell);
    Split(child + 1, pointsPerCell);
}

/// Half of a typical cell, which also gives a flat box its thickness.
double KIVPUMMarshDomains::ChooseRim(double diagonal, double reach) const {
    double sum = 0;
    for (const int leaf : _leaves) sum += Longest(_nodes[leaf].bounds.GetExtent());
    // Example: a mean longest side of 0.4 and a diagonal of 10 give max(0.2, 0.1) = 0.2, which a
    // reach of 0.3 then limits to 0.15.
    return std::max(std::min(std::max(0.5 * sum / Size(), kMinRim * diagonal), 0.5 * reach), _thinnest);
}

KIVMathBox KIVPUMMarshDomains::Widen(const KIVMathBox& cell, double margin) const {
    KIVMathPoint low = cell.GetLowLimit(), high = cell.GetHighLimit();
    for (int axis = 0; axis < 3; ++axis) {
        const double bottom = _core.GetLowLimit()[axis], top = _core.GetHighLimit()[axis];
        // Exact comparison works because clipping copied the core's own limits into the cell. An
        // outer side moves out by exactly one rim, an inner one by the margin but no further: with
        // core 0 to 10, rim 1 and margin 2, the cell 0 to 4 becomes -1 to 6.
        low[axis] = low[axis] == bottom ? bottom - _rim : std::max(low[axis] - margin, bottom - _rim);
        high[axis] = high[axis] == top ? top + _rim : std::min(high[axis] + margin, top + _rim);
    }
    return {low, high};
}

/// Widens the cell's points by the covering; by more if they are too few, and by less beside a much denser cell.
double KIVPUMMarshDomains::ChooseMargin(const Node& leaf, double pointsPerCell, double covering) const {
    const std::ptrdiff_t fewest = std::min(kMinPoints, std::ssize(_points));
    const double most =
        kMaxCrowding * std::pow(1 + covering, 3) * std::max(pointsPerCell, double(std::max(leaf.count, fewest)));
    const KIVMathVector cell = leaf.cell.GetExtent();
    // The first term is the side of a cube with the same diagonal as the points' bounds; the
    // cell's shortest side takes over when the points nearly coincide.
    const double size = std::max(leaf.bounds.GetExtent().Norm() / std::sqrt(3.0), std::min({cell.x, cell.y, cell.z}));

    double thin = _thinnest, thick = Longest(_core.GetExtent());
    double margin = std::max(0.5 * covering * size, thin);
    // Searches between a margin that holds too few points and one that holds too many, using their
    // geometric mean because they may differ by many powers of ten. Each step changes the margin
    // by at most half: from 1, with 100 as the upper end, the mean 10 is cut to 1.5.
    for (int attempt = 0; attempt < kMarginAttempts; ++attempt) {
        const std::ptrdiff_t count = CountInside(_nodes[0], Widen(leaf.cell, margin));
        if (count >= fewest && static_cast<double>(count) <= most) return margin;
        (count < fewest ? thin : thick) = margin;
        margin = std::clamp(std::sqrt(thin) * std::sqrt(thick), 0.5 * margin, 1.5 * margin);
    }
    return thin;
}

std::ptrdiff_t KIVPUMMarshDomains::CountInside(const Node& node, const KIVMathBox& box) const {
    if (Intersection(node.bounds, box).IsEmpty()) return 0;
    const auto isInside = [&](const KIVMathPoint& point) { return IsStrictlyInside(box, point); };
    // If two opposite corners of the bounds are inside, so is every point between them, and the
    // subtree need not be visited.
    if (isInside(node.bounds.GetLowLimit()) && isInside(node.bounds.GetHighLimit())) return node.count;
    if (node.child == 0) return std::ranges::count_if(PointsOf(node), isInside);
    return CountInside(_nodes[node.child], box) + CountInside(_nodes[node.child + 1], box);
}

std::vector<int> KIVPUMMarshDomains::Containing(const KIVMathPoint& point) const {
    if (IsWholeSpace()) return {0};
    std::vector<int> domains;
    domains.reserve(8);
    Collect(_nodes[0], point, domains);
    return domains;
}

void KIVPUMMarshDomains::Collect(const Node& node, const KIVMathPoint& point, std::vector<int>& domains) const {
    if (!IsStrictlyInside(node.reach, point)) return;
    if (node.child == 0) return domains.push_back(node.domain);
    Collect(_nodes[node.child], point, domains);
    Collect(_nodes[node.child + 1], point, domains);
}

double KIVPUMMarshDomains::Bump(int domain, const KIVMathPoint& point, const KIVMarshOrders& orders) const {
    if (IsWholeSpace()) return orders.Total() == 0 ? 1 : 0;
    const KIVMathBox& box = GetBox(domain);
    // At a face the bump and its first two derivatives are zero along that axis, so returning 0
    // from there on leaves no jump in them.
    if (!IsStrictlyInside(box, point)) return 0;
    double product = 1;
    for (int axis = 0; axis < 3; ++axis)
        product *= AxisBump(point[axis], box.GetLowLimit()[axis], box.GetHighLimit()[axis], orders[axis]);
    return product;
}

/// The sum, over the axes, of the cube of the distance beyond the core, in rims.
double KIVPUMMarshDomains::OuterBump(const KIVMathPoint& point, const KIVMarshOrders& orders) const {
    double sum = 0;
    for (int axis = 0; axis < 3 && !IsWholeSpace(); ++axis) {
        // Each term depends on one axis, so mixed derivatives vanish: orders (1, 1, 0) total 2,
        // which no axis matches, while (2, 0, 0) keeps only the x term.
        if (orders[axis] != orders.Total()) continue;
        const double below = _core.GetLowLimit()[axis] - point[axis], above = point[axis] - _core.GetHighLimit()[axis];
        if (below > 0) sum += CubeDerivative(below / _rim, -1 / _rim, orders[axis]);
        if (above > 0) sum += CubeDerivative(above / _rim, 1 / _rim, orders[axis]);
    }
    return sum;
}

std::vector<KIVMathPoint> KIVPUMMarshDomains::RimPoints() const {
    std::vector<KIVMathPoint> points;
    for (const int leaf : _leaves) {
        const KIVMathBox& cell = _nodes[leaf].cell;
        const auto add = [&](int axis, double coordinate) { points.emplace_back(cell.GetCenter())[axis] = coordinate; };
        for (int axis = 0; axis < 3; ++axis) {
            const double bottom = _core.GetLowLimit()[axis], top = _core.GetHighLimit()[axis];
            // Half a rim out, where OuterBump is 0.5^3 = 0.125 when the other coordinates lie
            // within the core.
            if (cell.GetLowLimit()[axis] == bottom) add(axis, bottom - 0.5 * _rim);
            if (cell.GetHighLimit()[axis] == top) add(axis, top + 0.5 * _rim);
        }
    }
    return points;
}
