/*
 * Computes where in the frame a box would like its sample to be, and finds boxes by cell through a
 * hash map that stores places in the shared vector rather than pointers, so the vector may grow.
 */
#include "KIVInterp3DBox.h"

#include "KIVMathReport.h"

int KIVInterp3DBox::ComputeOptimalPoint(const KIVMathPoint* frame, const int* cuts, KIVMathPoint& point) const {
    if (!frame || !cuts) return KIV_REPORT_NULL(kiv::kNullInput);
    point = frame[0];
    for (int axis = 0; axis < 3; ++axis) {
        const double nbCells = std::ldexp(1.0, cuts[axis]);
        double t = cell[axis] - 0.5;
        // Cells count from 1. Outside the centred level, border cells aim at the frame's face:
        // with four cells, t / nbCells is 0 for cell 1, 0.375 for cell 2 and 1 for cell 4.
        if (level != kCentredLevel && cell[axis] == 1) t -= 0.5;
        if (level != kCentredLevel && cell[axis] == nbCells) t += 0.5;
        point += t / nbCells * Edge(frame, axis);
    }
    return 0;
}

KIVInterp3DBoxHashTable::KIVInterp3DBoxHashTable(std::vector<KIVInterp3DBox>& boxes) : _boxes(boxes) {
    for (std::size_t place = 0; place < boxes.size(); ++place) _places.emplace(boxes[place].cell, place);
}

KIVInterp3DBox* KIVInterp3DBoxHashTable::Locate(const KIVInterp3DBox::Cell& cell) const {
    const auto found = _places.find(cell);
    return found == _places.end() ? nullptr : &_boxes[found->second];
}

// The returned pointer holds only until the next Insert, which may move the vector's storage.
KIVInterp3DBox* KIVInterp3DBoxHashTable::Insert(const KIVInterp3DBox& box) {
    _places.emplace(box.cell, _boxes.size());
    return &_boxes.emplace_back(box);
}

std::size_t KIVInterp3DBoxHashTable::Hash::operator()(const KIVInterp3DBox::Cell& cell) const noexcept {
    constexpr std::size_t kMultiplier = 2'097'169; // a prime just above the largest number of cells along an axis
    std::size_t hash = 0;
    for (const int coordinate : cell) hash = hash * kMultiplier + static_cast<std::size_t>(coordinate);
    return hash;
}
