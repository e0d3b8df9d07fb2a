/*
 * Smooths scattered values by local weighted averaging: the points go into a grid, and the
 * neighbours that its iterator yields for a point are averaged with a weight that falls with
 * distance. The clamped correction then shifts the target's own x, and the moves feed the
 * statistics printed at the end.
 */
#include "KIVMarshAutoSmooth.h"

#include "KIVMarshPixellisation.h"
#include "KIVMathReport.h"
#include "KIVZMDOutput.h"

#include <algorithm>

namespace {

/// 1 on a plateau around the point, then falling smoothly to 0 just inside the radius.
double Weight(double distance, double radius) {
    // With radius 10 the plateau ends at 2.97 and the edge lies at 9.9; a distance of 6.435 gives
    // t = 0.5 and a weight of 0.75 * 0.75 = 0.5625.
    const double plateau = 0.297 * radius, edge = 0.99 * radius;
    if (distance <= plateau) return 1;
    if (distance > edge) return 0;
    const double t = (distance - plateau) / (edge - plateau);
    return (1 - t * t) * (1 - t * t);
}

} // namespace

int KIVMarshAutoSmooth::Run(double* out, double radius, const double* in) const {
    if (!out || !_targets || !_points) return KIV_REPORT_NULL(kiv::kNullInput);
    KIVMarshPixellisation grid(radius, 0.001 * radius);
    int firstIndex = 0;
    if (const int code = grid.AddTableOfPointsInPartition(_count, _points, firstIndex)) return code;
    KIVZMDOutput::GetOut() << "First Numero = " << firstIndex << '\n';

    double sumOfMoves = 0, sumOfSquares = 0, visited = 0;
    KIVMarshPixellisation::Iterator near;
    for (int i = 0; i < _count; ++i) {
        // Set first, so that a point skipped below keeps its target's x; it still counts in the
        // means.
        out[i] = _targets[i].x;
        if (grid.GetIterator(_points[i], radius, near) != 0) {
            KIVZMDOutput::GetOut() << "erreur in Iterator !!" << '\n';
            continue;
        }
        double total = 0, sum = 0;
        for (int j = near.Next(); j >= 0; j = near.Next(), ++visited) {
            const double weight = Weight(_points[i].DistanceTo(_points[j]), radius);
            total += weight;
            sum += weight * ((in ? in[j] : _targets[j].x) - _points[j].x);
        }
        if (total == 0) continue; // a point is its own neighbour, of weight 1, unless it is not finite
        // An own difference of 2, a mean of 5 and a deviation of 1 give a move of 1. std::clamp
        // needs a deviation that is not negative.
        const double move = std::clamp(sum / total - (_targets[i].x - _points[i].x), -_maxDeviation, _maxDeviation);
        out[i] += move;
        sumOfMoves += move;
        sumOfSquares += move * move;
    }

    const double count = std::max(_count, 1);
    KIVZMDOutput::GetOut() << " Difference Moyenne = " << sumOfMoves / count << '\n'
                           << " Difference Norme L2 = " << std::sqrt(sumOfSquares / count) << '\n'
                           << " Nombre de voisin moyen  = " << visited / count << '\n';
    return 0;
}
