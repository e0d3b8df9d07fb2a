#pragma once

#include "OctantTree.h"
#include "Voxel.h"

class KIVMathBox;
class KIVMathMarshFunction;

/// A point that has a target.
struct ConjugatedPt {
    int label;
    KIVMathPoint target;
    KIVMathPoint source;
};

/// An octree, built with its empty cells, that makes and owns a voxel for each leaf that matters, and knows where the
/// points must go. Its const operations may be called from several threads.
class VoxelTree : public OctantTree {
public:
    /// A leaf with points gets a voxel. An empty one does when its centre is in the box and, if there is an implicit
    /// function, the first component of that lies there between the two values, give or take 0.1; equal values set no
    /// upper bound. Returns the number of missing cells met, so 0 on success.
    int CreateVoxels(KIVMathMarshFunction** implicitFunction, const KIVMathBox* box, double lowValue, double highValue);

    /// Both are borrowed and may be null; a missing label is 0. More targets than points are dropped.
    void SetDualPts(const KIVMVDPointMap* targets, const std::vector<int>* labels);

    /// The records of those of the points that have a target.
    void GetConjugatedPts(const std::vector<int>& pointIndices, std::vector<ConjugatedPt>& records) const;
    void GetPts(const std::vector<int>& pointIndices, KIVMVDPoints& positions) const;

    /// In order of creation.
    const std::vector<std::unique_ptr<Voxel>>& GetVoxels() const { return _voxels; }
    /// Null for a cell that has none.
    Voxel* OctantToVoxel(const Octant* leaf) const;

private:
    struct Region;

    int CreateVoxelsUnder(const Octant* cell, const Region& region);
    bool HasPoint(int index) const { return index >= 0 && index < std::ssize(*_points); }

    std::vector<std::unique_ptr<Voxel>> _voxels;
    std::unordered_map<const Octant*, Voxel*> _voxelOfLeaf;
    const KIVMVDPointMap* _targets = nullptr;
    const std::vector<int>* _labels = nullptr;
};
