#pragma once

#include "KIVExport.h"

class KIVIPolyMesh;
class KIVMeshCleanerVertexClusterToKeep;

/// Cleans a triangle mesh in place: flips the edges whose flip improves the shape of their two triangles, and collapses
/// the edges whose removal changes the surface by less than a tolerance.
///
/// The mesh keeps its topology, and must be oriented: two triangles that share an edge run it opposite ways. Its border
/// vertices, the frozen vertices and the last vertex of each cluster are neither removed nor moved. Triangles of zero
/// area may appear along straight borders. The time grows about as the number of triangles, but as its power 1.5 on
/// faces that are exactly flat, and as the square of the edges of a fan.
///
/// Call Create, any setters, Run (as often as wanted), then delete the cleaner. One cleaner and its mesh serve one
/// thread at a time. KIVImplicit_DebugLevel=2 traces every collapse.
class KIV_EXPORT KIVSurfMeshCleaner {
public:
    /// A cleaner that the caller deletes, or null when memory runs out. The mesh stays the caller's and must outlive
    /// the last Run. Its triangles are read here, so nobody else may change them from now on; Run reports their faults.
    static KIVSurfMeshCleaner* Create(KIVIPolyMesh* mesh);

    virtual ~KIVSurfMeshCleaner() = default;

    /// The length L below which detail does not matter: triangles much smaller than L are not flipped, and no collapse
    /// makes a new edge shorter than both L and the edge that it replaces. It also sets the weight, L^4 / 2, of the
    /// smoothing in a relocation. Unset, there is no limit, but the weight is that of L = 1: set it, or turn relocation
    /// off, unless the edges of the mesh are much longer than 1. -1, the length held until one is set, may be given
    /// too: it sets no limit and the weight of L = 1, as when unset, but no flip is made between two triangles whose
    /// edges are below about 0.015, as for L = 1 (unset: about 1.5e-5). Any other negative length is kept and refused
    /// by Run.
    virtual void SetMinimumEdgeLength(double length) = 0;

    /// Whether the vertex that remains of a collapse is relocated: to the least-squares fit of the planes around the
    /// edge, drawn towards its neighbours. The tolerance does not bound that move. 0 is off; the default is on.
    virtual void SetOptimalPositioning(double on) = 0;

    /// For good: no flips, no collapses by area, and the deviation of a collapse counts against the next ones nearby.
    virtual void SetConservativeMode() = 0;

    /// Flips; collapses each edge one end of which lies within `tolerance` of all the planes around the other, flattest
    /// first; collapses each edge that sweeps little volume for the area that it saves; and flips again. The tolerance
    /// bounds each collapse, not their sum, and no flip. With `compact`, then removes the vertices that no triangle
    /// uses and compacts the mesh.
    ///
    /// A mesh of any size is cleaned alike. Where the powers of its lengths that a Run forms would leave the range of
    /// double (of twice its largest extent along an axis: the eighth powers of the flips, beyond 1.7e38 or below
    /// 1.7e-39; in conservative mode the fifth powers of a relocation or the fourth powers of the planes), Run works on
    /// its positions times a power of two, which changes none of their digits, and gives what an unbounded range would.
    ///
    /// Returns 0, or, leaving the mesh as it was: 1 without a mesh, 666 for a tolerance that is not finite, a negative
    /// minimum edge length other than -1, or a mesh that no such frame carries (its extent beyond double, an edge not
    /// of zero length below about 1e-77 of the extent, or a tolerance of at least 1e-20 below 1.5e-154 of it), 3 or 4
    /// when its triangles cannot be listed or read, 11 when an edge has more than two triangles, when two triangles run
    /// an edge the same way (their orientations disagree) or when a corner is not finite. Other failures return 11 (an
    /// operation of the mesh failed, a triangle names a vertex twice) or another non-zero code, and what was done stays
    /// done.
    virtual int Run(double tolerance, bool compact) = 0;

    /// Borrowed, and updated by Run as vertices go. Null removes the rule.
    virtual void SetVertexClusterToKeep(KIVMeshCleanerVertexClusterToKeep* clusters) = 0;

    /// The index is not followed through a Compact that renumbers, nor are those of the clusters.
    virtual void AddFrozenVertex(int vertex) = 0;
};
