/*
 * Chooses the points that each level of the approximation works on. The first level thins the
 * whole input and widens _radius until the number kept fits the budget, then lists the neighbours
 * of each chosen data point. Later levels keep the earlier choice and add points in the order of
 * the residuals left by the previous level, so Residu must have run in between. The flags put data
 * points first and constraints after them, and a set flag is exactly 1.
 */
#include "KIVApproxMarshMultiResImp.h"
#include "KIVMarshPixellisation.h"
#include "KIVMathReport.h"
#include "KIVTabIndex.h"
#include "KIVechTimer.h"

#include <algorithm>

namespace {

constexpr int kMaxFilterRounds = 51;
constexpr int kFirstForcedRound = 42;   // from here on the radius grows by at least the forced step
constexpr double kForcedStep = 0.00061; // of the diagonal
constexpr double kShareOfBudgetAimedAt = 0.95;

int CountSet(const std::vector<unsigned char>& flags) {
    return static_cast<int>(std::count(flags.begin(), flags.end(), 1));
}

} // namespace

// Later levels leave the neighbour lists empty. When they add no point, the count stays the same
// and RefineUntilDone skips the solve.
int KIVApproxMarshMultiResImp::Select(Level& level) {
    level.neighbours.clear();
    if (level.number == 1) {
        FirstFilter(level.flags);
        // FirstFilter may have enlarged _radius, so the level's copy, made before the call, has to
        // be renewed before the neighbours are searched.
        level.radius = _radius;
        if (const int code = FindNeighbours(level)) return code;
    } else {
        ApproxFiltrage(level);
    }
    level.count = CountSet(level.flags);
    KIVZMDOutput::GetOut() << " Number of selected Points " << level.count << " For radius = " << level.radius
                           << " Resolution " << _resolution << '\n';
    return 0;
}

/// Keeps points and constraints that are one radius apart, and enlarges the radius until they fit the budget.
void KIVApproxMarshMultiResImp::FirstFilter(std::vector<unsigned char>& flags) {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    std::vector<KIVMathPoint> points(_points.get(), _points.get() + _pointCount);
    for (int i = 0; i < _constraintCount; ++i) _constraints[i].GetTransformedPoint(points.emplace_back());

    KIVechTimer timer;
    timer._Start();
    // Zero marks the first round, whose grid supplies the diagonal; later rounds use it to size
    // the forced step.
    _boxDiagonal = 0;
    int round = 0;
    for (int previousKept = std::numeric_limits<int>::max();;) {
        // At the round limit the last selection stands, even though it is still over the budget.
        if (round == kMaxFilterRounds) {
            out << " Error : Non convergence of Filtre !!!" << '\n';
            break;
        }
        ++round;
        KIVMarshPixellisation grid(_radius, _resolution);
        FilterOnce(points, grid, flags);
        if (!(_boxDiagonal > 0)) {
            _boxDiagonal = grid.GetBoundingBox().GetExtent().Norm();
            out << " diag length box " << _boxDiagonal << '\n';
        }
        const int kept = CountSet(flags);
        out << kept << " Points kept with radius = " << _radius << " from " << points.size() << " initial loads.\n";

        // The forced step applies when a round kept no fewer points than the one before, or from
        // round 42 on. With a diagonal of 1000 and a radius of 10 it is 980 * 0.00061, about 0.6.
        const bool isConverging = kept < previousKept && round < kFirstForcedRound;
        const double next = FixRadius(_radius, kept, isConverging ? 0 : (_boxDiagonal - 2 * _radius) * kForcedStep);
        if (next == 0) break;
        _radius = next;
        previousKept = kept;
    }
    out << " R / distdiag " << _radius / _boxDiagonal << '\n'
        << "Filtre NbIteration= " << round << '\n'
        << "Filtre Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
}

// Without mandatory points the grid does the filtering itself. Otherwise points are taken in input
// order, and each optional one is tested against those already kept.
void KIVApproxMarshMultiResImp::FilterOnce(const std::vector<KIVMathPoint>& points, KIVMarshPixellisation& grid,
                                           std::vector<unsigned char>& flags) const {
    const int count = static_cast<int>(points.size());
    if (_mandatoryCount == 0) {
        grid.FiltrageAlea(count, points.data(), _radius, flags);
        return;
    }
    KIVZMDOutput::GetOut() << "KIVApproxMarshMultiResImp::FirstFilter"
                           << " Nb of mandatory kept(unfiltered) constraints " << _mandatoryCount << '\n';
    flags.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        // Mandatory entries come first and skip the distance test, yet they still block optional
        // ones near them. With 100 data points, a mandatory count of 110 covers all of them and
        // the first ten constraints.
        if (i >= _mandatoryCount && grid.ExistePointInPartition(points[i], _radius)) continue;
        grid.AddPointInPartition(points[i]);
        flags[i] = 1;
    }
}

// Returns 0 when the number kept fits, which ends the loop in FirstFilter. With a budget of 1000,
// 3800 points kept and a radius of 2, the ratio is 3800 / 950 = 4 and the new radius (2 + 0.01) *
// 2 = 4.02. Above the budget the factor is at least about 1.036, so the radius grows even without
// an increment.
double KIVApproxMarshMultiResImp::FixRadius(double radius, int kept, double increment) const {
    // No radius thins out mandatory points. If they alone exceed the budget, chasing it would average all into one.
    const double budget = double(_NbMaxPntsAtLevel1) + (_mandatoryCount > _NbMaxPntsAtLevel1 ? _mandatoryCount : 0);
    // With a first-level maximum of 1000 and 1500 mandatory points, the budget is 2500.
    if (kept <= budget) return 0;
    // On a surface, the number of points kept goes as the inverse square of the radius.
    return std::max(radius + increment, (std::sqrt(kept / (kShareOfBudgetAimedAt * budget)) + 0.01) * radius);
}

int KIVApproxMarshMultiResImp::FindNeighbours(Level& level) const {
    // When two chosen points are at least one radius apart, no point lies closer than half a
    // radius to both. Mandatory points can be closer together and share neighbours.
    const double radius = 0.5 * level.radius;
    KIVMarshPixellisation grid(radius, _resolution);
    int firstIndex = 0;
    if (grid.AddTableOfPointsInPartition(_pointCount, _points.get(), firstIndex) != 0)
        return KIV_REPORT_NULL(kiv::kNullInput);
    // One list is added per chosen data point, in index order, so the lists follow the set flags.
    // Constraints get none.
    for (int i = 0; i < _pointCount; ++i)
        if (level.flags[i]) level.neighbours.push_back(SelectNeighbours(i, grid, radius));
    return 0;
}

KIVRawCollint KIVApproxMarshMultiResImp::SelectNeighbours(int index, const KIVMarshPixellisation& grid,
                                                          double radius) const {
    KIVRawCollint neighbours;
    KIVMarshPixellisation::Iterator near;
    grid.GetIterator(_points[index], radius, near);
    // A negative index ends the iteration. The search also finds the point itself, which is left
    // out.
    for (int other = near.Next(); other >= 0; other = near.Next())
        if (other != index) neighbours.Append(other);
    return neighbours;
}

/// Adds, largest residual first, every point that has none in use within the level's radius.
void KIVApproxMarshMultiResImp::ApproxFiltrage(Level& level) const {
    KIVZMDOutput& out = KIVZMDOutput::GetOut();
    out << "Approx Filtrage with " << _pointCount << "  Points." << '\n' << "Mode Residuel" << '\n';
    KIVechTimer timer;
    timer._Start();

    KIVMarshPixellisation grid(level.radius, _resolution);
    std::vector<KIVTabIndex> candidates;
    // Points already in use go into the grid before any candidate is tested, so new ones keep
    // their distance from them too. The index is stored from 1 and turned back below.
    for (int i = 0; i < _pointCount; ++i) {
        if (level.flags[i])
            grid.AddPointInPartition(_points[i]);
        else
            candidates.emplace_back(_residuals[i], i + 1);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const KIVTabIndex& a, const KIVTabIndex& b) { return KIVTabIndex::compare(&a, &b) < 0; });
    for (const KIVTabIndex& candidate : candidates) {
        const int i = candidate.GetIndex() - 1;
        // An accepted point blocks the candidates after it. Of two lying 4 apart at radius 10, the
        // one with the larger residual is taken; the other gets another chance at the next level,
        // where the radius is 3.9.
        if (grid.ExistePointInPartition(_points[i], level.radius)) continue;
        grid.AddPointInPartition(_points[i]);
        level.flags[i] = 1;
    }
    out << '\n' << "RunLevel Elapsed Time : " << timer._GetElapsed() << " ms" << '\n';
}

// Only clears flags, and looks at the x difference alone, as Residu does. With an interval of 0 to
// 10 and a deviation of 0.5, a difference of 10.3 stays and 10.7 is dropped.
int KIVApproxMarshMultiResImp::FiltreByInterval(unsigned char* flags, KIVMathInterval& interval,
                                                int& /*unused*/) const {
    if (!flags || !_points || !_targets) return KIV_REPORT_NULL(kiv::kNullInput);
    const KIVMathInterval widened(interval.low - _smoothingDeviation, interval.high + _smoothingDeviation);
    int selected = 0, kept = 0;
    for (int i = 0; i < _pointCount; ++i) {
        if (!flags[i]) continue;
        ++selected;
        if (widened.IsContaining(_targets[i].x - _points[i].x))
            ++kept;
        else
            flags[i] = 0;
    }
    KIVZMDOutput::GetOut() << "FiltreByInterval Keep " << kept << " / " << selected << '\n';
    // Keeping less than one percent only prints a warning; the result is still 0.
    if (kept < 0.01 * selected) KIVZMDOutput::GetOut() << " Warning Number of keeped points is too small !" << '\n';
    return 0;
}
