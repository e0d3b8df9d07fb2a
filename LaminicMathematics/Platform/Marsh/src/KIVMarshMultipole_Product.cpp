#include "KIVMarshMultipole.h"
#include "KIVWorkers.h"
#include "MarshSourceRuns.h"

#include <map>

/// The sums at many points, from the root of their own tree down. A cell of targets takes the source cells that are far
/// enough onto Chebyshev grids, and hands the resulting polynomial and the nearer source cells to its children.
class KIVMarshMultipole::Product {
public:
    Product(const KIVMarshMultipole& multipole, std::span<const KIVMathPoint> points, double* sums)
        : _multipole(multipole), _targets(points, kLeafSize), _sums(sums) {}

    void Run(int threadCount) const {
        std::vector<Task> level{{KIVMarshPointTree::kRoot, {KIVMarshPointTree::kRoot}, {}}};
        while (!level.empty()) {
            std::vector<std::vector<Task>> children(level.size());
            kiv::ShareTasks(threadCount, static_cast<int>(level.size()),
                            [&](int i) { children[i] = Process(std::move(level[i])); });
            level.clear();
            for (std::vector<Task>& pair : children) std::move(pair.begin(), pair.end(), std::back_inserter(level));
        }
    }

private:
    struct Task {
        int target;
        std::vector<int> sources;     ///< the cells that are still to be summed
        kiv::ChebyshevBlock farField; ///< the sum of all others, as a series
    };

    /// Where the sources of one cell of targets go.
    struct Plan {
        std::map<kiv::GridSize, std::vector<KIVMarshSourceRun>> ontoGrids;
        std::vector<KIVMarshSourceRun> ontoPoints;
        std::vector<int> deferred;
    };

    std::vector<Task> Process(Task task) const {
        const Cell& target = _targets.GetCell(task.target);
        const kiv::ChebyshevBox box(target.box);
        Plan plan;
        for (const int source : task.sources) Assign(source, target, box, plan);

        for (const auto& [size, runs] : plan.ontoGrids)
            task.farField += kiv::ChebyshevBlock::Interpolate(size, SumsAt(box.Nodes(size), runs));
        if (target.IsLeaf()) {
            std::vector<double> sums = SumsAt(_targets.GetPoints(target), plan.ontoPoints);
            task.farField.AddValues(box, _targets.GetPoints(target), sums.data());
            for (int i = 0; i < target.count; ++i) _sums[_targets.GetIndexes(target)[i]] += sums[i];
            return {};
        }
        std::vector<Task> children;
        for (const int child : {target.child, target.child + 1}) {
            const kiv::ChebyshevBox childBox(_targets.GetCell(child).box);
            children.push_back({child, plan.deferred, task.farField.NarrowSeries(box, childBox)});
        }
        return children;
    }

    /// Splits whichever side is too near for a grid and is no leaf, the larger when both are.
    void Assign(int number, const Cell& target, const kiv::ChebyshevBox& box, Plan& plan) const {
        const Cell& source = _multipole._tree->GetCell(number);
        const double squareGap = source.SquareGapTo(target.box);
        const Proxies* proxies = _multipole.FindProxies(number, squareGap);
        const CellSources& weights = _multipole._cells[number];
        std::optional<kiv::GridSize> grid =
            _multipole.ChooseGrid(box, std::sqrt(squareGap + _multipole._squareConstant),
                                  proxies ? weights.largestMoment : weights.totalWeight);
        if (grid && kiv::CountNodes(*grid) > kMaxNodesPerPoint * target.count) grid.reset();

        const bool splitSource = !proxies && !source.IsLeaf();
        const bool splitTarget = !grid && !target.IsLeaf();
        if (splitSource && (!splitTarget || source.SquareDiagonal() >= target.SquareDiagonal())) {
            Assign(source.child, target, box, plan);
            Assign(source.child + 1, target, box, plan);
        } else if (splitTarget) {
            plan.deferred.push_back(number);
        } else {
            (grid ? plan.ontoGrids[*grid] : plan.ontoPoints)
                .push_back(proxies ? _multipole.RunOf(proxies->columns) : _multipole.CentresOf(source));
        }
    }

    std::vector<double> SumsAt(std::span<const KIVMathPoint> points, std::span<const KIVMarshSourceRun> runs) const {
        std::vector<double> sums(points.size());
        kiv::AddFirstSums(*_multipole._kernel, runs, points, sums.data());
        return sums;
    }

    const KIVMarshMultipole& _multipole;
    KIVMarshPointTree _targets;
    double* _sums;
};

void KIVMarshMultipole::AddFirstSums(std::span<const KIVMathPoint> points, double* sums, int threadCount) const {
    if (!points.empty()) Product(*this, points, sums).Run(threadCount);
}
