#include "KIVMarshMultipole.h"

#include "MarshKernels.h"
#include "MarshSourceRuns.h"

#include <algorithm>

namespace {

// The interpolation of one cell along one axis may err by accuracy / kErrorShares at worst. A point meets a few hundred
// cells, whose errors are well below their bounds and of either sign.
constexpr double kErrorShares = 256;

// The distances for which a cell's grids are sized, in units of its half diagonal.
constexpr double kFirstReach = 0.25;
constexpr double kReachRatio = 1.2;
constexpr int kReachCount = 40;
constexpr double kMaxLadderRatio = 0.8; // of the sizes of two successive grids; bounds the memory

/// Entry m bounds the m-th Taylor coefficient of (1 + 2 t cos(a) + t^2)^(exponent / 2), whatever a: that is the product
/// of the two binomial series (1 + t e^(+-ia))^(exponent / 2).
std::array<double, kiv::kMaxGridSize + 1> TaylorBounds(int exponent) {
    std::array<double, kiv::kMaxGridSize + 1> binomials{1}, bounds{};
    for (int k = 1; k <= kiv::kMaxGridSize; ++k) binomials[k] = binomials[k - 1] * std::abs(0.5 * exponent - k + 1) / k;
    for (int m = 0; m <= kiv::kMaxGridSize; ++m)
        for (int k = 0; k <= m; ++k) bounds[m] += binomials[k] * binomials[m - k];
    return bounds;
}

int CountComponents(std::span<const KIVMathVector> weights) {
    return std::all_of(weights.begin(), weights.end(), [](const auto& w) { return w.y == 0 && w.z == 0; }) ? 1 : 3;
}

} // namespace

KIVMarshMultipole::KIVMarshMultipole(const KIVMathMarshExternFunction& kernel,
                                     std::shared_ptr<const KIVMarshPointTree> tree,
                                     std::span<const KIVMathVector> weights, double accuracy)
    : _kernel(&kernel), _exponent(kiv::GetKernelExponent(kernel).value()),
      _squareConstant(kernel.GetMultiQuadC() * kernel.GetMultiQuadC()), _taylorBounds(TaylorBounds(_exponent)),
      _accuracy(accuracy), _componentCount(CountComponents(weights)), _tree(std::move(tree)),
      _cells(_tree->GetCellCount()) {
    const Cell& root = _tree->GetCell(KIVMarshPointTree::kRoot);
    _centres = MakeColumns(_tree->GetPoints(root));
    for (int component = 0; component < _componentCount; ++component)
        for (const int index : _tree->GetIndexes(root)) _centres.values.push_back(weights[index][component]);
    BuildCell(KIVMarshPointTree::kRoot);
}

bool KIVMarshMultipole::IsBuiltFor(std::span<const KIVMathVector> weights, double accuracy) const {
    if (accuracy != _accuracy || CountComponents(weights) != _componentCount) return false;
    const double* stored = RunOf(_centres).weightX;
    for (int component = 0; component < _componentCount; ++component)
        for (const int index : _tree->GetIndexes(_tree->GetCell(KIVMarshPointTree::kRoot)))
            if (*stored++ != weights[index][component]) return false;
    return true;
}

/// The coordinates, with room for the weights to be appended.
KIVMarshMultipole::Columns KIVMarshMultipole::MakeColumns(std::span<const KIVMathPoint> points) const {
    Columns columns{{}, static_cast<int>(points.size())};
    columns.values.reserve((3 + _componentCount) * points.size());
    for (int axis = 0; axis < 3; ++axis)
        for (const KIVMathPoint& point : points) columns.values.push_back(point[axis]);
    return columns;
}

/// With one component, the other two weights repeat the first and are not to be read.
KIVMarshSourceRun KIVMarshMultipole::RunOf(const Columns& columns) const {
    const auto column = [&](std::ptrdiff_t index) {
        return columns.values.data() + (index < 3 + _componentCount ? index : 3) * columns.count;
    };
    return {column(0), column(1), column(2), column(3), column(4), column(5), columns.count};
}

KIVMarshSourceRun KIVMarshMultipole::CentresOf(const Cell& cell) const {
    return kiv::Stretch(RunOf(_centres), cell.first, cell.count);
}

KIVMarshMultipole::Moments KIVMarshMultipole::BuildCell(int number) {
    const Cell& cell = _tree->GetCell(number);
    const kiv::ChebyshevBox box(cell.box);
    CellSources& sources = _cells[number];
    Moments moments;
    if (cell.IsLeaf()) {
        const KIVMarshSourceRun run = CentresOf(cell);
        const double* const columns[] = {run.weightX, run.weightY, run.weightZ};
        for (int component = 0; component < _componentCount; ++component) {
            moments[component] = kiv::ChebyshevBlock::Moments(box, _tree->GetPoints(cell), columns[component]);
            for (int i = 0; i < cell.count; ++i) sources.totalWeight += std::abs(columns[component][i]);
        }
    } else {
        for (const int child : {cell.child, cell.child + 1}) {
            const Moments ofChild = BuildCell(child);
            const kiv::ChebyshevBox childBox(_tree->GetCell(child).box);
            for (int component = 0; component < _componentCount; ++component)
                moments[component] += ofChild[component].WidenMoments(childBox, box);
            sources.totalWeight += _cells[child].totalWeight;
        }
    }
    for (const kiv::ChebyshevBlock& block : moments) sources.largestMoment += block.LargestMagnitude();
    BuildLadder(box, moments, cell.count, sources);
    return moments;
}

// Proxies err by the sum, over the terms that their grid leaves out, of the kernel's coefficient times the moment. The
// moments are known up to the largest grid; beyond it only the total weight bounds them.
void KIVMarshMultipole::BuildLadder(const kiv::ChebyshevBox& box, const Moments& moments, int pointCount,
                                    CellSources& sources) const {
    double maxCount = kMaxNodesPerPoint * pointCount;
    double reach = kFirstReach * box.halfExtent.Norm();
    for (int step = 0; step < kReachCount; ++step, reach *= kReachRatio) {
        const std::optional<kiv::GridSize> size = ChooseGrid(box, reach, sources.largestMoment);
        if (!size || kiv::CountNodes(*size) > maxCount || !ChooseGrid(box, reach, sources.totalWeight)) continue;
        Columns columns = MakeColumns(box.Nodes(*size));
        for (int component = 0; component < _componentCount; ++component) {
            const std::vector<double> weights = moments[component].NodeWeights(*size);
            columns.values.insert(columns.values.end(), weights.begin(), weights.end());
        }
        maxCount = kMaxLadderRatio * columns.count;
        sources.ladder.push_back({reach * reach, std::move(columns)});
    }
}

/// The smallest grid that interpolates weight x phi over the box, if any does, where r^2 + C^2 is at least distance^2.
///
/// With m nodes on a half width h, Lagrange's remainder is at most 2 taylorBounds[m] distance^exponent (h / 2
/// distance)^m. From m = exponent on it does not grow with the distance, so the grid serves farther away too.
std::optional<kiv::GridSize> KIVMarshMultipole::ChooseGrid(const kiv::ChebyshevBox& box, double distance,
                                                           double weight) const {
    if (!(distance > 0)) return {};
    const double amplitude = 2 * kErrorShares * weight * std::pow(distance, _exponent);
    kiv::GridSize size{};
    for (int axis = 0; axis < 3; ++axis) {
        const double ratio = box.halfExtent[axis] / (2 * distance);
        double error = amplitude;
        int& m = size[axis];
        do {
            if (++m > kiv::kMaxGridSize) return {};
            error *= ratio;
        } while (m < _exponent || !(error * _taylorBounds[m] <= _accuracy));
    }
    return size;
}

const KIVMarshMultipole::Proxies* KIVMarshMultipole::FindProxies(int number, double squareGap) const {
    const Proxies* found = nullptr;
    for (const Proxies& proxies : _cells[number].ladder) {
        if (proxies.squareReach > squareGap + _squareConstant) break;
        found = &proxies;
    }
    return found;
}

KIVMathVector KIVMarshMultipole::SumCell(int number, const KIVMathPoint& point) const {
    const Cell& cell = _tree->GetCell(number);
    const Proxies* proxies = FindProxies(number, cell.SquareGapTo(point));
    if (!proxies && !cell.IsLeaf()) return SumCell(cell.child, point) + SumCell(cell.child + 1, point);
    const KIVMarshSourceRun run = proxies ? RunOf(proxies->columns) : CentresOf(cell);
    return _componentCount == 1 ? KIVMathVector(_kernel->SumFirst(point, run), 0, 0) : _kernel->Sum(point, run);
}
