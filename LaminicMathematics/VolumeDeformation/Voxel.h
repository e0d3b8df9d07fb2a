#pragma once

#include "KIVMathBox.h"
#include "KIVMathTransformation.h"
#include "Octant.h"

#include <vector>

class VoxelTree;

/// A cell that moves rigidly. As an octant it keeps its geometry at rest.
///
/// A bounced voxel holds at least three points that have targets, and follows a motion derived from them. A free one
/// moves by six unknowns of the linear system. Different voxels may be bounced, refined, blended and moved on different
/// threads; FindNeighbours must run alone.
class Voxel : public Octant {
public:
    Voxel(int index, const KIVMathPoint& restCentre, double restHalfSize, const Octant* parentCell, bool isMarked,
          std::vector<int> pointIds, const VoxelTree& tree);

    bool IsVoxel() const override { return true; }

    int GetIndex() const { return _index; }
    void SetIndex(int index) { _index = index; }
    bool IsBounced() const { return _bounced; }
    void SetBounced(int flag) { _bounced = flag == 1; }
    const KIVMathPoint& GetCurrentCentre() const { return _currentCentre; }
    /// From the lowest to the highest corner: the voxel itself as long as it has not turned.
    KIVMathBox GetBox() const { return {_corners.front(), _corners.back()}; }
    /// Of the plane of the points that have targets; z without any.
    const KIVMathVector& GetNormal() const { return _planeNormal; }
    /// The motion of this increment, the identity for a free voxel.
    KIVMathTransformation GetTransfo() const { return _bounced ? _increment : KIVMathTransformation(); }
    /// Null unless the voxel was subdivided.
    Voxel* GetRefinedChild(int child) const { return static_cast<Voxel*>(children[child].get()); }

    /// Whether the voxel should be bounced. If so its target motion turns the plane of its constrained points
    /// horizontal, and carries their mean to the mean of their targets. Of several labels, the nearest counts alone.
    bool ComputeBounc(bool applyStart);
    /// Sets the increment to the fraction t of the way to the target. Exact only from the identity, its only start.
    void BlendToTarget(double t);
    /// A bounced voxel makes its increment; a free one the rigid motion nearest to p + omega x p + tau.
    void UpdatePosition(const KIVMathVector& omega, const KIVMathVector& tau);

    /// Whether the cells touch across a face, at rest; also across a gap smaller than the larger one's half size.
    /// `face` is the axis, from 1, with the sign of the way from the smaller cell to the larger.
    bool HasCommonFace(const Octant& other, int& face) const;
    /// The leaf voxels that share a face: searched once, then kept up to date with refinement.
    const std::vector<Voxel*>& FindNeighbours();
    /// The voxels of the other cells of the same parent.
    std::vector<Voxel*> GetBrothers() const;

    /// Subdivides when the normal of a neighbour, as found before, is more than 20 degrees from its own.
    bool Refine();
    /// Makes eight children, which keep this voxel's index.
    void Subdivide();

private:
    bool Touches(const Octant& other) const;
    Voxel* VoxelOf(Octant& cell) const;
    void SearchNeighbours();
    void CollectRefinedNeighbours();
    std::array<std::vector<int>, 8> DistributePoints() const;
    void SetTransfos(const Voxel& from);
    void TransformCorners(const KIVMathTransformation& motion);
    KIVMathTransformation ComputeTransfo(const KIVMathVector& omega, const KIVMathVector& tau) const;
    static void ComputeRigidRotation(const KIVMath3x3Matrix& correlation, KIVMath3x3Matrix& rotation);

    const VoxelTree& _tree;
    int _index;
    bool _bounced = false;
    KIVMathPoint _currentCentre;
    std::array<KIVMathPoint, 8> _corners; // number 4 ix + 2 iy + iz, as they are now
    std::vector<int> _pointIds;
    std::vector<Voxel*> _neighbours;
    KIVMathTransformation _increment; // from the current position to the next
    KIVMathTransformation _start;     // from rest to the position reached
    KIVMathTransformation _target;    // from rest to the final position
    KIVMathVector _planeNormal{0, 0, 1};
};
