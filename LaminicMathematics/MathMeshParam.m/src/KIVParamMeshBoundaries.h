#pragma once

#include <vector>

class KIVParamMesh;

/// The boundary loops of a mesh, which need not be valid: a walk that goes astray fails.
class KIVParamMeshBoundaries {
public:
    explicit KIVParamMeshBoundaries(const KIVParamMesh& mesh) { _complete = RetrievalBoundaries(mesh) == 0; }

    /// False when a loop could not be closed.
    bool IsComplete() const { return _complete; }
    /// The vertices of each closed loop, in walking order.
    const std::vector<std::vector<int>>& GetLoops() const { return _loops; }

private:
    int RetrievalBoundaries(const KIVParamMesh& mesh);

    std::vector<std::vector<int>> _loops;
    bool _complete = false;
};
