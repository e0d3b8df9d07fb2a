#pragma once

#include "KIVExport.h"

/// Groups the vertices of a mesh into clusters, of each of which KIVSurfMeshCleaner leaves at least one vertex.
///
/// Fill it, hand it to SetVertexClusterToKeep, and keep it alive while the cleaner runs. One object serves one thread
/// at a time.
class KIV_EXPORT KIVMeshCleanerVertexClusterToKeep {
public:
    /// An empty set of clusters that the caller deletes, or null when memory runs out.
    static KIVMeshCleanerVertexClusterToKeep* CreateVertexClusterToKeep();

    KIVMeshCleanerVertexClusterToKeep(const KIVMeshCleanerVertexClusterToKeep&) = default;
    KIVMeshCleanerVertexClusterToKeep& operator=(const KIVMeshCleanerVertexClusterToKeep&) = default;
    virtual ~KIVMeshCleanerVertexClusterToKeep() = default;

    /// Register a vertex once only: a second time moves it, but its old cluster still counts it and may be emptied.
    virtual void AddVertexToCluster(int vertex, int cluster) = 0;
    /// Adds it to the cluster numbered -vertex, which is its own as long as the caller's clusters are numbered from 1.
    virtual void AddVertex(int vertex) = 0;
    /// Does nothing for a vertex that is not registered.
    virtual void RemoveVertex(int vertex) = 0;
    /// Whether the vertex is registered and its cluster counts no other.
    virtual bool IsLastOfCluster(int vertex) = 0;
    /// The registrations, less the removals.
    virtual int GetNbVertices() = 0;
    virtual void Clear() = 0;

protected:
    KIVMeshCleanerVertexClusterToKeep() = default;
};
