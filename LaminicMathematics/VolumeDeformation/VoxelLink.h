#pragma once

#include "Voxel.h"

/// Two voxels that share a face, and so should move alike.
struct VoxelLink {
    VoxelLink(const Voxel* firstVoxel, const Voxel* secondVoxel) : first(firstVoxel), second(secondVoxel) {
        const double a = 2 * first->halfSize, b = 2 * second->halfSize, face = std::min(a, b) * std::min(a, b);
        sizeWeight = face / (a + b) / (a * a * a * (b * b * b));
    }

    const Voxel* first;
    const Voxel* second;
    double sizeWeight;
};
