/*
 * Turns target positions for points into a displacement field on octree voxels, then answers
 * queries from a function fitted to that field. SetDualPts comes before Initialize, which hands
 * the targets to the tree; Run then solves, and GetDeformation or ApplyDeformation fits the
 * function on demand. The stages share the voxel list, the links and the sparse system, and _state
 * refuses a stage called out of turn.
 */
#pragma once

#include "KIVMVDSparseSystem.h"
#include "KIVMathMarshFunction.h"
#include "KIVMathVolumeDeformation.h"
#include "KIVRef.h"
#include "KIVZMDOutput.h"
#include "VoxelLink.h"
#include "VoxelTree.h"
#include "VoxelVectorField.h"

class KIVMathVolumeDeformationImp final : public KIVMathVolumeDeformation {
public:
    KIVMathVolumeDeformationImp(const KIVMVDPoints& points, int maxPointsPerLeaf, int depth, bool refine,
                                int threadCount);

    void Initialize(KIVMathMarshFunction** implicitFunction, const KIVMathBox* box, double lowValue, double highValue,
                    const std::vector<bool>* mask) override;
    void SetDualPts(const KIVMVDPointMap* targets, const std::vector<int>* labels) override;
    int Run() override;
    int GetDeformation(KIVMathMarshFunction** deformation) override;
    int ApplyDeformation(KIVMVDPointMap& deformed, const KIVMVDPoints* points) override;

private:
    // Initialize and Run set Failed once they start and replace it only at their end, so an early
    // return blocks the later stages.
    enum class State { Created, Initialized, Solved, Failed };
    using Slice = std::span<Voxel* const>;

    /// What one thread found in its slice.
    struct IncrUpdateResult {
        std::vector<Voxel*> children;
        int bounced = 0;
        int active = 0;
    };

    /// Starts a line of the traces with the name of a method of this class.
    static KIVZMDOutput& Trace(const char* method) {
        return KIVZMDOutput::GetOut() << "KIVMathVolumeDeformationImp::" << method;
    }

    bool HasSoundInput(const KIVMathBox* box) const;
    bool HasCarriedExtent() const;
    std::vector<Voxel*> GetLeaves() const;
    int GetNbSlices() const;
    template <class Work>
    void ForEachSlice(Work work) const;

    void ComputeBounc();
    int ComputeVoxelBounc(Slice voxels) const;
    int SequentialSolve();
    bool IncrementUpdate(double fraction);
    IncrUpdateResult IncrUpdateVoxels(Slice voxels, double fraction) const;
    void RenumberLeaves();
    void BuildLinks();
    void InitSystem();
    int Solve();
    void UpdateVoxelsPositions();
    void UpdateVoxelsPositionsRange(Slice voxels) const;

    // KIVMathVolumeDeformationImp_Field.cpp
    int ComputeDeformation();
    std::vector<VoxelVectorField::Pair> CollectThinnedField(bool smooth) const;
    int FitDeformation(const std::vector<VoxelVectorField::Pair>& pairs, bool advanced);

    // A reference to the caller's vector, whose address the tree also receives, so the vector must
    // outlive this object.
    const KIVMVDPoints& _points;
    int _maxPointsPerLeaf;
    int _depth;
    bool _refine;
    int _threadCount;
    const KIVMVDPointMap* _targets = nullptr;
    const std::vector<int>* _labels = nullptr;
    bool _bounce = false;

    State _state = State::Created;
    VoxelTree _tree;
    std::vector<Voxel*> _voxels; // those of the tree, then the children of the refined ones
    int _bouncedCount = 0;       // of the leaves
    // Free leaves are numbered first: with 10 leaves, 3 of them bounced, the free ones get 0 to 6
    // and the bounced ones 7 to 9.
    int _activeCount = 0;        // the leaves
    std::vector<VoxelLink> _links;
    KIVMVDSparseSystem _system;
    std::vector<double> _rightHandSide;
    // The block of a free leaf starts at its index times kUnknownsPerVoxel; bounced leaves have
    // none.
    std::vector<double> _solution;
    double _energy = 0;
    KIVRef<KIVMathMarshFunction> _deformation;
};
