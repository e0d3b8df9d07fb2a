#pragma once

#include "KIVExport.h"

#include <array>
#include <unordered_map>
#include <vector>

class KIVMathBox;
class KIVMathMarshFunction;

/// Finds a smooth deformation of space, p -> p + F(p), that carries a point set onto the targets of some of its points.
///
/// An octree cuts the space around the points into voxels. A voxel with at least three targets moves rigidly: it turns
/// the plane of those points horizontal, and carries their mean to the mean of their targets. So the operator is made
/// for laying a surface flat, with normal z; targets are met on average over a voxel, and fewer than three in a voxel
/// are ignored. The other voxels follow as rigidly as their shared faces allow, and F is the radial-basis interpolant
/// of the displacements of all the centres.
///
/// The motions that follow are linearised, and solved to a residual of 1 % in at most 50 iterations. They err by some
/// percent near the voxels that have targets, but lag with the distance, eight voxels away by as much as half,
/// and Run does not report it: spread the targets over the whole set, or lower the depth. Plane fits and
/// refinement have a tolerance of 1e-3, as a length: choose a unit in which voxels are much larger than that.
///
/// Call Create, SetDualPts, Initialize once, Run once, then GetDeformation and ApplyDeformation as often as wanted, and
/// delete the operator. One operator serves one thread at a time, and its result does not depend on how many workers it
/// starts. A failure to allocate or to start a thread throws the standard exception.
class KIV_EXPORT KIVMathVolumeDeformation {
public:
    /// An operator that the caller deletes. The points are borrowed for its whole life.
    ///
    /// Cells with points are split down to `depth`, and further while they hold more than `maxPointsPerLeaf`; empty
    /// ones down to `depth` - 1, so time and memory grow as 8^depth and 3 to 6 is usual. With `refine`, a voxel whose
    /// plane is more than 20 degrees from a neighbour's is split once more. A thread count below 1 means 1.
    static KIVMathVolumeDeformation* Create(const std::vector<std::array<double, 3>>& points, int maxPointsPerLeaf,
                                            int depth, bool refine, int threadCount);

    KIVMathVolumeDeformation() = default;
    KIVMathVolumeDeformation(const KIVMathVolumeDeformation&) = default;
    KIVMathVolumeDeformation& operator=(const KIVMathVolumeDeformation&) = delete;
    virtual ~KIVMathVolumeDeformation() = default;

    /// Makes the voxels. An empty cell gets one only when its centre is in the box and, given an implicit function, the
    /// first component of that lies there between the two values, give or take 0.1; equal values set no upper bound.
    /// The function, its address and the mask may be null; the mask has no effect on the result. No argument is kept,
    /// and a second call does nothing.
    virtual void Initialize(KIVMathMarshFunction** implicitFunction, const KIVMathBox* box, double lowValue,
                            double highValue, const std::vector<bool>* mask) = 0;

    /// The target POSITIONS by point index, and optionally a label for each point: where several labels meet in a
    /// voxel, it follows the one nearest to its centre. Both are borrowed until Run returns. Targets that are given
    /// after Initialize, or that outnumber the points, are not seen, and F is then zero.
    virtual void SetDualPts(const std::unordered_map<int, std::array<double, 3>>* targets,
                            const std::vector<int>* labels) = 0;

    /// Moves the voxels. Returns 0; or 1 before Initialize, when called again, and when Initialize found no box, no
    /// points, a coordinate that is not finite or beyond 1e30, or points whose largest extent along an axis is below
    /// 6.3e-162, where the squares of the distances between the voxels' centres, from which F finds the frame that it
    /// is fitted in, vanish (points that all coincide pass).
    virtual int Run() = 0;

    /// Gives F, the DISPLACEMENT, which the first call fits. The operator holds the reference: AddRef it to keep it
    /// longer. Returns 0; or 1, with the argument untouched, without a successful Run or when the fit fails.
    ///
    /// Above 2500 voxels the displacements are merged at random before the fit, so two runs differ slightly, unless the
    /// environment variable KIVImplicit_AdvancedMVD is set: then all are fitted, at a cost that grows as their cube.
    virtual int GetDeformation(KIVMathMarshFunction** deformation) = 0;

    /// Replaces the content of `deformed` by p + F(p) for each of the points, by index; null means those given to
    /// Create. Returns 0; or 1, with `deformed` empty, when GetDeformation would fail or a point is not finite.
    virtual int ApplyDeformation(std::unordered_map<int, std::array<double, 3>>& deformed,
                                 const std::vector<std::array<double, 3>>* points) = 0;
};
