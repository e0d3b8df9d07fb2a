#pragma once

#include "KIVIPolyMesh.h"

#include <array>
#include <vector>

/// Judges the collapse of one edge (a bar) of a mesh, which it borrows and never changes.
class KIVPolyBarCollapseOper {
public:
    explicit KIVPolyBarCollapseOper(KIVIPolyMesh* mesh) : _mesh(mesh) {}
    virtual ~KIVPolyBarCollapseOper() = default;

    /// Whether to refuse a collapse that turns over a triangle of the removed vertex. On by default.
    void SetCheckNormals(bool check) { _checkNormals = check; }
    /// Refuses a collapse that shortens an edge of the removed vertex to less than this. Negative: no limit.
    void SetMinimumEdgeLength(double length) { _minimumEdgeLength = length; }

    void SetBarToCollapse(int kept, int removed, const KIVMathPoint& keptPosition) {
        _kept = kept;
        _removed = removed;
        _keptPosition = keptPosition;
    }

    /// True when the collapse keeps the topology of the surface (the link condition) and passes the two tests above.
    bool CheckBeforeRun();

private:
    /// The side of a triangle that faces a vertex, in the triangle's direction.
    using Side = std::array<int, 2>;

    bool ReadLink(int vertex, std::vector<Side>& link) const;
    bool KeepsTopology() const;
    bool KeepsShape() const;
    bool ShareTriangle(int first, int second, int third) const;

    const KIVIPolyMesh* _mesh;
    bool _checkNormals = true;
    double _minimumEdgeLength = -1;
    int _kept = -1;
    int _removed = -1;
    KIVMathPoint _keptPosition;
    std::vector<Side> _link; // of the removed vertex
};
