#pragma once

#include "Voxel.h"

#include <span>

/// The displacements of the centres of the leaf voxels, to be thinned before a function is fitted through them.
///
/// To thin is to merge a vector with those of its brothers. The voxels themselves stay as they are.
class VoxelVectorField {
public:
    struct Pair {
        KIVMathPoint rest;
        KIVMathPoint current;
    };

    /// The leaves, whose indices run from 0 in any order, and the depth that their octree was asked for.
    VoxelVectorField(std::span<Voxel* const> leaves, int depth);

    /// Merges the vectors whose tips have come within half a voxel of another. Returns the number taken out.
    int SparsifyVectorField();
    /// Merges at random, the deepest first, until `count` vectors are out or no brothers are left. Returns the number.
    int SmoothVectorField(int count);

    /// What is left, in the order of the leaves.
    std::vector<Pair> GetPairs() const;

private:
    struct Vector {
        const Voxel* voxel;
        Pair pair;
        int depth;
        bool active;
    };

    bool MergeBrothers(Vector& gatherer, const char* method, int& removed);

    std::vector<Vector> _vectors;
    std::vector<int> _positionOfIndex;
    int _depth;
};
