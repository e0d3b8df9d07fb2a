/*
 * Walks the octree once to give voxels to its leaves, and later answers which points, targets and
 * labels belong to a list of indices. Each voxel is owned here and found again through the address
 * of its leaf, since the octree keeps its own plain cells. The queries clear their output first,
 * then log and skip whatever they cannot resolve.
 */
#include "VoxelTree.h"

#include "KIVMathBox.h"
#include "KIVMathMarshFunction.h"
#include "KIVZMDOutput.h"

#include <cstdint>

/// Where empty cells get a voxel.
struct VoxelTree::Region {
    const KIVMathMarshFunction* function;
    // Held by reference, so a region must not outlive the call that was given the box.
    const KIVMathBox& box;
    double low;
    double high;

    bool Contains(const KIVMathPoint& point) const {
        constexpr double kMargin = 0.1;
        constexpr double kEqualValues = 1e-6;
        if (!box.IsContaining(point, 0.0)) return false;
        if (!function) return true;
        KIVMathVector value;
        // A point where the function cannot be evaluated counts as outside.
        if (function->Evaluate(point.AsVector(), value) != 0) return false;
        // With limits 0 and 10, the values -0.05 and 10.05 pass and 10.2 does not; with both
        // limits at 5, 300 passes.
        return low - value.x < kMargin && (std::abs(low - high) <= kEqualValues || value.x - high < kMargin);
    }
};

int VoxelTree::CreateVoxels(KIVMathMarshFunction** implicitFunction, const KIVMathBox* box, double lowValue,
                            double highValue) {
    KIVZMDOutput::GetOut() << "VoxelTree::CreateVoxels"
                           << " Nb Leaves init " << _leafCount << '\n';
    // The box is required, while the function may be null at either level of the pointer.
    const int missing =
        CreateVoxelsUnder(GetRoot(), {implicitFunction ? *implicitFunction : nullptr, *box, lowValue, highValue});
    // Empty leaves outside the region have no voxel and drop out of the count. After a failure the
    // old count stays, as do the voxels already made.
    if (missing == 0) _leafCount = static_cast<int>(_voxels.size());
    KIVZMDOutput::GetOut() << "VoxelTree::CreateVoxels"
                           << " Nb Leaves end " << _leafCount << '\n';
    return missing;
}

int VoxelTree::CreateVoxelsUnder(const Octant* cell, const Region& region) {
    if (!cell) {
        KIVZMDOutput::GetOut() << "VoxelTree::CreateVoxels"
                               << " Null ptr octant ! " << '\n';
        return 1;
    }
    if (!cell->leaf) {
        int missing = 0;
        // A missing child does not stop the walk: it adds one, and its brothers are still visited.
        for (const auto& child : cell->children) missing += CreateVoxelsUnder(child.get(), region);
        return missing;
    }
    // When all the points coincide the cells have no size, and their voxels would all sit on one centre.
    if (cell->pointCount == 0 && (cell->halfSize == 0 || !region.Contains(cell->centre))) return 0;

    const std::span<const int> ids = GetPointIds(*cell);
    // The index is the position in _voxels, taken before the voxel is added.
    _voxels.push_back(std::make_unique<Voxel>(static_cast<int>(_voxels.size()), cell->centre, cell->halfSize,
                                              cell->parent, cell->marked, std::vector(ids.begin(), ids.end()), *this));
    // The raw pointer stays valid while the vector grows, because only the owning pointers move.
    _voxelOfLeaf[cell] = _voxels.back().get();
    return 0;
}

void VoxelTree::SetDualPts(const KIVMVDPointMap* targets, const std::vector<int>* labels) {
    _targets = targets;
    _labels = labels;
    // The sizes can be compared only once the tree has its points. Labels are kept even when the
    // targets are dropped.
    if (targets && _points && targets->size() > _points->size()) {
        _targets = nullptr;
        KIVZMDOutput::GetOut() << "VoxelTree::SetDualPts"
                               << " Dual data bigger than data " << '\n';
    }
}

void VoxelTree::GetConjugatedPts(const std::vector<int>& pointIndices, std::vector<ConjugatedPt>& records) const {
    records.clear();
    if (!_points || !_targets) {
        KIVZMDOutput::GetOut() << "VoxelTree::GetConjugatedPts"
                               << " Null dual data or data " << '\n';
        return;
    }
    records.reserve(pointIndices.size());
    for (const int index : pointIndices) {
        const auto target = _targets->find(index);
        // Must come before the point and its label are read, as it rules out negative and too
        // large indices.
        if (!HasPoint(index)) {
            KIVZMDOutput::GetOut() << " WTF 1 " << index << '\n';
        } else if (target == _targets->end()) {
            KIVZMDOutput::GetOut() << " WTF 2 " << index << '\n';
        } else {
            // With three labels, point 5 gets label 0.
            const int label = _labels && index < std::ssize(*_labels) ? (*_labels)[index] : 0;
            records.push_back({label, kiv::FromArray(target->second), GetPoint(index)});
        }
    }
}

void VoxelTree::GetPts(const std::vector<int>& pointIndices, KIVMVDPoints& positions) const {
    positions.clear();
    if (!_points) {
        KIVZMDOutput::GetOut() << "VoxelTree::GetPts"
                               << " Data ptr null " << '\n';
        return;
    }
    positions.reserve(pointIndices.size());
    for (const int index : pointIndices) {
        // A skipped index leaves no gap, so the positions after it no longer line up with the
        // indices.
        if (HasPoint(index))
            positions.push_back((*_points)[index]);
        else
            KIVZMDOutput::GetOut() << "VoxelTree::GetPts"
                                   << " Achtung ! Data Size " << std::ssize(*_points) - 1 << " Queried id " << index
                                   << '\n';
    }
}

Voxel* VoxelTree::OctantToVoxel(const Octant* leaf) const {
    const auto found = _voxelOfLeaf.find(leaf);
    if (found != _voxelOfLeaf.end()) return found->second;
    // A leaf without a voxel is an ordinary case and gives null silently; only a null pointer or
    // an inner cell is logged.
    if (!leaf || !leaf->leaf)
        KIVZMDOutput::GetOut() << "VoxelTree::OctantToVoxel"
                               << " Leaf is unknown ! " << reinterpret_cast<std::uintptr_t>(leaf) << '\n';
    return nullptr;
}
