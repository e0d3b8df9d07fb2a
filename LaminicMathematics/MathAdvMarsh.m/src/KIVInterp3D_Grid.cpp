// The geometry of the frame and of its cells.
#include "KIVInterp3D.h"

#include "KIVMathReport.h"
#include "KIVMathSortedArray.h"
#include "KIVZMDOutput.h"

namespace {

// An axis is cut when its cells are longer than this share of the longest.
constexpr double kCutShare = 0.2;
// Replaces kCutShare from kDecimationLevel up. With cells of 10, 4 and 1, a share of 0.2 cuts the
// first two axes, and 0.61 cuts the first alone.
constexpr double kStrictCutShare = 0.61;
constexpr double kMinCellResolutions = 10;
constexpr double kLowestCell = -1e9;
constexpr double kFarResolutions = 1e9;
constexpr int kLatticeSize = 125;

// Touching by a face, an edge or a corner counts. The same cell gives 0 and so is no neighbour,
// which lets FindDistInAdjacentBoxes meet the box itself in its list.
bool AreNeighbours(const KIVInterp3DBox::Cell& a, const KIVInterp3DBox::Cell& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) == 1;
}

} // namespace

int KIVInterp3D::GetBox(KIVMathPoint& origin, KIVMathVector& e1, KIVMathVector& e2, KIVMathVector& e3) const {
    if (!HasFrame()) return KIV_REPORT_NULL(kiv::kNullInput);
    origin = _frame[0];
    e1 = KIVInterp3DBox::Edge(_frame.data(), 0);
    e2 = KIVInterp3DBox::Edge(_frame.data(), 1);
    e3 = KIVInterp3DBox::Edge(_frame.data(), 2);
    return 0;
}

// With whole set, the lengths are those of the full edges; otherwise each is divided by the number
// of cells along its axis.
int KIVInterp3D::GetSizeBox(double size[3], unsigned char whole) const {
    if (!HasFrame() || !size) return KIV_REPORT_NULL(kiv::kNullInput);
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = KIVInterp3DBox::Edge(_frame.data(), axis).Norm() / (whole ? 1 : NbCells(axis));
    return 0;
}

int KIVInterp3D::GetIndexInBigBox(int sample, int, int cell[3]) const {
    if (!Covers(_positions, 3) || !HasFrame() || !cell || sample < 0 || sample >= _nbSamples)
        return KIV_REPORT_NULL(kiv::kNullInput);
    // The offset is projected on each edge in turn, and cells are numbered from 1. On an edge of
    // length 10 with 5 cells, a sample 3 along gives 3 * 10 * 5 / 100 + 1 = 2.5, hence cell 2.
    const KIVMathVector offset = PositionOf(sample) - _frame[0];
    // Below kClampingLevel a sample before the frame keeps an index of 0 or less, bounded so that
    // the cast to int cannot overflow.
    const double lowest = _level >= kClampingLevel ? 1 : kLowestCell;
    for (int axis = 0; axis < 3; ++axis) {
        const KIVMathVector edge = KIVInterp3DBox::Edge(_frame.data(), axis);
        const double length = std::max(edge.Norm(), _smallDistance);
        const double t = std::floor(offset.Dot(edge) * NbCells(axis) / (length * length) + 1);
        // The bounds are applied while t is still a double. A sample on the far face would get
        // NbCells + 1 and is brought back to the last cell; a NaN fails the comparison and takes
        // the lowest.
        cell[axis] = static_cast<int>(t > lowest ? std::min<double>(t, NbCells(axis)) : lowest);
    }
    return 0;
}

int KIVInterp3D::UpdateCuttingStep(int phase, unsigned char commit) {
    const auto largestCut = [this] { return *std::max_element(_cuts.begin(), _cuts.end()); };
    // A phase raises the largest cut by at most one, and not beyond the phase number or kMaxStep.
    if (_step >= phase || _perturbationPass || largestCut() >= std::min(phase, kMaxStep)) return 0;
    double size[3];
    if (const int status = GetSizeBox(size, 0)) return status;

    // Starting from this floor stops the cutting of tiny cells: under kCutShare, an axis whose
    // cells measure 2 resolutions or less is left alone. An axis with a cut of 0 neither counts
    // for the longest nor gets cut.
    double longest = kMinCellResolutions * _resolution;
    for (int axis = 0; axis < 3; ++axis)
        if (_cuts[axis]) longest = std::max(longest, size[axis]);
    const double share = _level >= kDecimationLevel ? kStrictCutShare : kCutShare;
    for (int axis = 0; axis < 3; ++axis)
        if (_cuts[axis] && size[axis] / longest > share) ++_cuts[axis];
    _cellScale = std::ldexp(1.0, -largestCut());
    KIVZMDOutput::GetOut() << "Subdivide Box = " << _cuts[0] << " , " << _cuts[1] << " , " << _cuts[2] << '\n';
    // Without commit the cuts and the scale have changed all the same, but the phase is not marked
    // as done.
    if (commit) _step = phase;
    return 0;
}

int KIVInterp3D::ComputeNumberDiscr(double a, double b, double c, int& na, int& nb, int& nc, int maxCount) {
    const double largest = std::max({a, b, c});
    // Three zero sides give NaN here, which the finite test below turns into an error.
    const KIVMathVector shape = KIVMathVector(a, b, c) / largest;
    if (!shape.IsFinite() || std::min({a, b, c}) < 0) return KIV_REPORT_NULL(kiv::kNullInput);

    // Bisects for the finest division of the longest side whose lattice is not too large.
    int fitting = 0;
    // The count for fitting stays within maxCount, while tooFine exceeds it: maxCount steps on the
    // longest side already make maxCount + 1 points. For sides 1, 0.5, 0.5 and 125 points, k = 7
    // gives 8 * 4 * 4 = 128 and k = 6 gives 112, so fitting ends at 6 and the counts are 7, 4, 4.
    for (int tooFine = maxCount; tooFine > fitting + 1;) {
        const int k = std::midpoint(fitting, tooFine);
        const double count =
            (std::trunc(k * shape.x) + 1) * (std::trunc(k * shape.y) + 1) * (std::trunc(k * shape.z) + 1);
        (count <= maxCount ? fitting : tooFine) = k;
    }
    const auto countAlong = [&](double side) { return static_cast<int>(fitting * side + 0.5) + 1; };
    na = countAlong(shape.x);
    nb = countAlong(shape.y);
    nc = countAlong(shape.z);
    return 0;
}

int KIVInterp3D::Discretize(KIVListValKIVMathPoint& points) const {
    double size[3];
    int na = 0, nb = 0, nc = 0;
    if (const int status = GetSizeBox(size, 0)) return status;
    if (const int status = ComputeNumberDiscr(size[0], size[1], size[2], na, nb, nc, kLatticeSize)) return status;
    // The fraction stays below 1, so the lattice holds the faces through the origin but not the
    // opposite ones: a count of 5 gives 0, 0.2, 0.4, 0.6 and 0.8.
    const auto along = [this](int axis, double i, int count) {
        return i / count * KIVInterp3DBox::Edge(_frame.data(), axis);
    };
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int l = 0; l < nc; ++l) points.Append(_frame[0] + along(0, i, na) + along(1, j, nb) + along(2, l, nc));
    return 0;
}

int KIVInterp3D::SortFloatTab(const float* values, int* index, int n) {
    if (!values || !index) return KIV_REPORT_NULL(kiv::kNullInput);
    const KIVMathSortedArray sorted(values, n);
    std::copy(sorted.begin(), sorted.end(), index);
    return 0;
}

int KIVInterp3D::SortBoxes(int n, KIVInterp3DBox* boxes) {
    if (!boxes || n < 0) return KIV_REPORT_NULL(kiv::kNullInput);
    // Largest error first; being stable, the sort leaves boxes of equal error in their earlier
    // order.
    std::stable_sort(boxes, boxes + n,
                     [](const KIVInterp3DBox& a, const KIVInterp3DBox& b) { return a.maxError > b.maxError; });
    return 0;
}

KIVInterp3DBox* KIVInterp3D::ExistsBoxInList(const Cell& cell, const KIVInterp3DBoxHashTable& table) {
    return table.Locate(cell);
}

KIVInterp3DBox* KIVInterp3D::HasMirror(const KIVInterp3DBox& box, int axis, int,
                                       const KIVInterp3DBoxHashTable& table) const {
    if (axis < 0 || axis > 2) return nullptr;
    Cell mirror = box.cell;
    // Cell 3 of 8 mirrors to 6. The clamp serves cells outside the frame, such as 0, which would
    // mirror to 9. With an odd number of cells the middle one is its own mirror, so the box found
    // can be the box given.
    mirror[axis] = std::clamp(NbCells(axis) - box.cell[axis] + 1, 1, NbCells(axis));
    return ExistsBoxInList(mirror, table);
}

double KIVInterp3D::FindDistInAdjacentBoxes(const KIVInterp3DBox* box, const KIVInterp3DBox* boxes, int n) const {
    if (!box || !boxes || !Covers(_positions, 3)) {
        KIV_WARN_NULL();
        return 0;
    }
    if (box->subSetSample < 0) return 0;
    // This large distance is also the answer when no neighbouring box has a subset sample, whereas
    // a box without a sample of its own gives 0.
    double distance = kFarResolutions * _resolution;
    for (const KIVInterp3DBox& other : std::span(boxes, std::max(n, 0))) {
        if (other.subSetSample >= 0 && AreNeighbours(box->cell, other.cell))
            distance = std::min(distance, PositionOf(box->subSetSample).DistanceTo(PositionOf(other.subSetSample)));
    }
    return distance;
}
