/*
 * Thins out a field of displacement vectors, one for each leaf voxel, by merging brothers into one
 * of them. Sparsifying merges where the moved centres crowd together, smoothing merges from the
 * deepest level upwards until enough are gone, and both only mark vectors as inactive. The pairs
 * still active at the end are the result.
 */
#include "VoxelVectorField.h"

#include "KIVZMDOutput.h"
#include "OctantTree.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

namespace {

constexpr int kSearchLeafCapacity = 32;
constexpr double kMinWeight = 1e-6;

} // namespace

VoxelVectorField::VoxelVectorField(std::span<Voxel* const> leaves, int depth)
    : _positionOfIndex(leaves.size()), _depth(depth) {
    for (const Voxel* voxel : leaves) {
        // The indices must be a permutation of 0 to n - 1. Leaves with indices 2, 0, 1 give the
        // table 1, 2, 0.
        _positionOfIndex[voxel->GetIndex()] = static_cast<int>(_vectors.size());
        _vectors.push_back({voxel, {voxel->centre, voxel->GetCurrentCentre()}, voxel->depth, true});
    }
}

int VoxelVectorField::SparsifyVectorField() {
    KIVMVDPoints origins;
    for (const Vector& vector : _vectors) origins.push_back(kiv::ToArray(vector.pair.current));
    OctantTree tree;
    // The tree borrows the origins, which therefore must outlive it. They are not updated by
    // merging, so the searches see the field as it was at the start.
    tree.Build(&origins, kSearchLeafCapacity, 0.0, -1, false, nullptr);

    int removed = 0;
    std::vector<char> takenUp(origins.size());
    std::vector<int> found;
    std::vector<double> squaredDistances;
    for (std::size_t k = 0; k < _vectors.size(); ++k) {
        if (!_vectors[k].active) continue;
        _depth = std::max(_depth, _vectors[k].depth);
        tree.SearchInRadius(origins[k], _vectors[k].voxel->halfSize, found, squaredDistances);
        // A single hit is the vector itself.
        if (found.size() < 2) continue;
        for (const int position : found) {
            Vector& crowded = _vectors[position];
            // The exchange comes first, so that each vector is tried as gatherer at most once,
            // whatever the outcome.
            if (std::exchange(takenUp[position], true) || !crowded.active) continue;
            if (!MergeBrothers(crowded, "KIVMathVolumeDeformationImp::SparsifyVectorField", removed)) continue;
            _depth = std::max(_depth, --crowded.depth); // it now stands for its parent
        }
    }
    return removed;
}

int VoxelVectorField::SmoothVectorField(int count) {
    std::mt19937 generator(std::random_device{}());
    std::vector<int> order(_vectors.size());
    std::iota(order.begin(), order.end(), 0);

    int removed = 0;
    for (int level = _depth; level >= 0 && removed < count; --level) {
        std::shuffle(order.begin(), order.end(), generator);
        for (const int position : order) {
            Vector& vector = _vectors[position];
            // The count is checked before a merge, not within it: at 9 of 10 a merge that takes
            // out seven brothers ends at 16. Vectors deeper than _depth are never reached.
            if (removed < count && vector.active && vector.depth == level)
                MergeBrothers(vector, "KIVMathVolumeDeformationImp::SmoothVectorField", removed);
        }
    }
    return removed;
}

/// The merged vector starts from the mean of the starts, and is the mean of the vectors weighted by their lengths.
/// False, with the brothers taken out but the gatherer as it was, when none of them moved.
bool VoxelVectorField::MergeBrothers(Vector& gatherer, const char* method, int& removed) {
    std::vector<Pair> gathered = {gatherer.pair};
    for (const Voxel* voxel : gatherer.voxel->GetBrothers()) {
        // A subdivided brother is passed over, and its children are not gathered in its place.
        if (!voxel->leaf) continue;
        Vector& brother = _vectors[_positionOfIndex[voxel->GetIndex()]];
        if (!std::exchange(brother.active, false)) continue;
        gathered.push_back(brother.pair);
        ++removed;
    }

    KIVMathVector starts, displacements;
    double weights = 0;
    for (const Pair& pair : gathered) {
        const KIVMathVector displacement = pair.current - pair.rest;
        starts += pair.rest.AsVector();
        // Long displacements dominate: lengths 1 and 3 in one direction give (1 + 9) / 4 = 2.5
        // instead of 2. A vector without active brothers keeps its pair.
        displacements += displacement.Norm() * displacement;
        weights += displacement.Norm();
    }
    // Guards the division below. The brothers taken out have been added to `removed` by now.
    if (weights < kMinWeight) {
        KIVZMDOutput::GetOut() << method << " Null weights ! " << '\n';
        return false;
    }
    gatherer.pair.rest = KIVMathPoint(starts / static_cast<double>(gathered.size()));
    gatherer.pair.current = gatherer.pair.rest + displacements / weights;
    return true;
}

std::vector<VoxelVectorField::Pair> VoxelVectorField::GetPairs() const {
    std::vector<Pair> pairs;
    for (const Vector& vector : _vectors)
        if (vector.active) pairs.push_back(vector.pair);
    return pairs;
}
