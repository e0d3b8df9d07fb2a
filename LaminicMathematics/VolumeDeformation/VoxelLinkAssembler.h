#pragma once

#include "KIVMVDSparseSystem.h"
#include "VoxelLink.h"

#include <span>

/// Builds the system whose solution minimises the energy of the links.
///
/// Free voxel k owns the unknowns 6k to 6k + 5, (omega, tau), which add omega x y + tau = J (omega, tau) to the place y
/// where its increment takes a point. The energy of a link is its weight times the integral, over both voxels, of the
/// squared difference of their motions. In all it is E(0) + g . d + d^T A d, and the system is A d = -g / 2.
class VoxelLinkAssembler {
public:
    static constexpr int kUnknownsPerVoxel = 6;

    /// Both have their size already.
    VoxelLinkAssembler(KIVMVDSparseSystem& system, std::vector<double>& rightHandSide)
        : _system(system), _rightHandSide(rightHandSide) {}

    /// Returns E(0). Links between two bounced voxels do not count.
    double AssembleSystem(std::span<const VoxelLink> links);

private:
    class WeightedBox;
    using Motion = KIVMathTransformation;

    double AssembleBouncedLink(const Voxel& free, const Voxel& bounced, double weight);
    void AssembleFreeLink(const Voxel& a, const Voxel& b, double weight);
    void AddVoxelBlock(int k, const Motion& own, const Motion& other, const WeightedBox& box);
    void AddCrossBlock(int k1, int k2, const Motion& first, const Motion& second, const WeightedBox& box);
    void AddProducts(int k1, int k2, const Motion& first, const Motion& second, const WeightedBox& box, double sign);
    static double LinkEnergy(const Motion& first, const Motion& second, const WeightedBox& box);

    KIVMVDSparseSystem& _system;
    std::vector<double>& _rightHandSide;
};
