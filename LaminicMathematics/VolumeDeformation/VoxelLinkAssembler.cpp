/*
 * Turns the links between voxels into a sparse linear system and a right-hand side. Each link is
 * integrated over the boxes of both its voxels: a free voxel contributes products of its unknowns,
 * and a bounced one, whose motion is known, contributes to the right-hand side and the constant
 * energy. The integrals come in closed form from the mass, centre and covariance of a box.
 */
#include "VoxelLinkAssembler.h"

#include "KIVMVDCrossMatrix.h"

#include <algorithm>

namespace {

// The result is an affine map, x to a(x) - b(x), and no longer a rigid motion.
KIVMathTransformation Difference(const KIVMathTransformation& a, const KIVMathTransformation& b) {
    return KIVMathTransformation(a.GetMatrix() - b.GetMatrix(), a.GetVector() - b.GetVector());
}

} // namespace

/// Exact integrals of affine maps over a box, times a weight. Moments about its centre lose nothing far from the
/// origin.
class VoxelLinkAssembler::WeightedBox {
public:
    WeightedBox(const KIVMathBox& box, double weight) : _centre(box.GetCenter()) {
        const KIVMathVector edges = box.GetHighLimit() - box.GetLowLimit();
        _mass = weight * edges.x * edges.y * edges.z;
        // The mean square distance from the centre along an edge e is e^2 / 12, so an edge of 2
        // gives 1/3. The entries off the diagonal keep the zeros of the default identity.
        for (int axis = 0; axis < 3; ++axis) _covariance.SetCoef(axis, axis, edges[axis] * edges[axis] / 12);
    }

    /// Of 1.
    double Integral() const { return _mass; }
    /// Of a(x).
    KIVMathVector Integral(const Motion& a) const { return _mass * (a * _centre).AsVector(); }
    /// Of a(x) b(x)^T.
    KIVMath3x3Matrix Integral(const Motion& a, const Motion& b) const {
        // The terms linear in the offset from the centre cancel over the box, which leaves the
        // spread plus the product at the centre.
        const KIVMath3x3Matrix ofCentre = KIVMath3x3Matrix::Outer((a * _centre).AsVector(), (b * _centre).AsVector());
        return (a.GetMatrix() * _covariance * b.GetMatrix().Transposed() + ofCentre) * _mass;
    }

private:
    KIVMathPoint _centre;
    double _mass;
    KIVMath3x3Matrix _covariance;
};

double VoxelLinkAssembler::AssembleSystem(std::span<const VoxelLink> links) {
    std::ranges::fill(_rightHandSide, 0);
    _system.ZeroValues();
    double energy = 0;
    for (VoxelLink link : links) {
        // The link is a copy, so the swap stays local. It puts a free voxel first if there is one;
        // when the first is still bounced, both are.
        if (link.first->IsBounced()) std::swap(link.first, link.second);
        if (link.first->IsBounced()) continue;
        if (link.second->IsBounced())
            energy += AssembleBouncedLink(*link.first, *link.second, link.sizeWeight);
        else
            AssembleFreeLink(*link.first, *link.second, link.sizeWeight);
    }
    return energy;
}

double VoxelLinkAssembler::AssembleBouncedLink(const Voxel& free, const Voxel& bounced, double weight) {
    double energy = 0;
    for (const Voxel* voxel : {&free, &bounced}) {
        const WeightedBox box(voxel->GetBox(), weight);
        // Only the free voxel has unknowns, so there is no cross block.
        AddVoxelBlock(free.GetIndex(), free.GetTransfo(), bounced.GetTransfo(), box);
        energy += LinkEnergy(free.GetTransfo(), bounced.GetTransfo(), box);
    }
    return energy;
}

// Free voxels enter with the identity, so their link has no energy yet.
void VoxelLinkAssembler::AssembleFreeLink(const Voxel& a, const Voxel& b, double weight) {
    const Motion still;
    for (const Voxel* voxel : {&a, &b}) {
        const WeightedBox box(voxel->GetBox(), weight);
        AddVoxelBlock(a.GetIndex(), still, still, box);
        AddVoxelBlock(b.GetIndex(), still, still, box);
        AddCrossBlock(a.GetIndex(), b.GetIndex(), still, still, box);
    }
}

void VoxelLinkAssembler::AddVoxelBlock(int k, const Motion& own, const Motion& other, const WeightedBox& box) {
    AddProducts(k, k, own, own, box, 1);
    const Motion gap = Difference(other, own);
    // This is the integral of J^T gap, which equals -g / 2. If the neighbour shifts by (0, 0, 1)
    // and the box has mass 4 and centre (1, 0, 0), the force is (0, 0, 4) and the torque (0, -4,
    // 0).
    const KIVMathVector torque = kiv::CrossOfOuter(box.Integral(own, gap)), force = box.Integral(gap);
    for (int axis = 0; axis < 3; ++axis) {
        _rightHandSide[kUnknownsPerVoxel * k + axis] += torque[axis];
        _rightHandSide[kUnknownsPerVoxel * k + 3 + axis] += force[axis];
    }
}

void VoxelLinkAssembler::AddCrossBlock(int k1, int k2, const Motion& first, const Motion& second,
                                       const WeightedBox& box) {
    AddProducts(k1, k2, first, second, box, -1);
}

/// Adds the integral of J1^T J2. Of a voxel's own block only the lower half is added: AddCoef would fold the other in.
void VoxelLinkAssembler::AddProducts(int k1, int k2, const Motion& first, const Motion& second, const WeightedBox& box,
                                     double sign) {
    const KIVMath3x3Matrix identity, moments = box.Integral(second, first);
    // With J = (-[y]x, I), the first block is the integral of (y1 . y2) I - y2 y1^T, hence the
    // swapped order of the arguments.
    const KIVMath3x3Matrix blocks[2][2] = {
        {identity * kiv::Trace(moments) - moments, kiv::CrossMatrix(box.Integral(first))},
        {kiv::CrossMatrix(-box.Integral(second)), identity * box.Integral()}};
    for (int a = 0; a < kUnknownsPerVoxel; ++a) {
        for (int b = 0; b < (k1 == k2 ? a + 1 : kUnknownsPerVoxel); ++b) {
            const double value = blocks[a / 3][b / 3].GetCoef(a % 3, b % 3);
            // Zeros, such as those off the diagonal of the last block, are not passed on to the
            // sparse system. Voxel 2 fills rows 12 to 17.
            if (value != 0) _system.AddCoef(sign * value, kUnknownsPerVoxel * k1 + a, kUnknownsPerVoxel * k2 + b);
        }
    }
}

double VoxelLinkAssembler::LinkEnergy(const Motion& first, const Motion& second, const WeightedBox& box) {
    const Motion gap = Difference(first, second);
    // The trace of gap gap^T is the squared length of the gap.
    return kiv::Trace(box.Integral(gap, gap));
}
