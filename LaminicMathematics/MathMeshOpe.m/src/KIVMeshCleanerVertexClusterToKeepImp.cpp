/*
 * Counts the vertices left in each cluster, so that a collapse can spare the final one. A vertex
 * added alone gets a cluster numbered by its negation, 5 going to -5, and is kept from the start
 * unless others share that number.
 */
#include "KIVMeshCleanerVertexClusterToKeep.h"

#include <map>
#include <new>

namespace {

class KIVMeshCleanerVertexClusterToKeepImp final : public KIVMeshCleanerVertexClusterToKeep {
public:
    void AddVertexToCluster(int vertex, int cluster) override {
        _clusterOfVertex[vertex] = cluster;
        ++_countOfCluster[cluster];
        ++_total;
    }

    // Negated as unsigned, which cannot overflow.
    void AddVertex(int vertex) override {
        AddVertexToCluster(vertex, static_cast<int>(-static_cast<unsigned>(vertex)));
    }

    void RemoveVertex(int vertex) override {
        const auto entry = _clusterOfVertex.extract(vertex);
        if (!entry) return;
        --_countOfCluster[entry.mapped()];
        --_total;
    }

    // With 3 and 4 in one cluster neither is last; once 3 is removed the count is 1 and 4 is. A
    // vertex without a cluster gives false.
    bool IsLastOfCluster(int vertex) override {
        const auto found = _clusterOfVertex.find(vertex);
        return found != _clusterOfVertex.end() && _countOfCluster[found->second] < 2;
    }

    int GetNbVertices() override { return _total; }
    void Clear() override { *this = {}; }

private:
    std::map<int, int> _clusterOfVertex;
    std::map<int, int> _countOfCluster;
    int _total = 0;
};

} // namespace

KIVMeshCleanerVertexClusterToKeep* KIVMeshCleanerVertexClusterToKeep::CreateVertexClusterToKeep() {
    return new (std::nothrow) KIVMeshCleanerVertexClusterToKeepImp;
}
