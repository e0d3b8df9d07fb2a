#pragma once

#include "KIVEdgeQueue.h"
#include "KIVIPolyMesh.h"
#include "KIVMathReport.h"
#include "KIVMeshTopology.h"
#include "KIVPolyBarCollapseOper.h"
#include "KIVScaledPolyMesh.h"
#include "KIVSurfMeshCleaner.h"
#include "KIVVertexFan.h"

#include <memory>
#include <set>

/// Edits the mesh and its own topology in step. Edges go by their numbers in that topology.
class KIVMeshCleaner final : public KIVSurfMeshCleaner {
public:
    explicit KIVMeshCleaner(KIVIPolyMesh* mesh);

    void SetMinimumEdgeLength(double length) override;
    void SetOptimalPositioning(double on) override { _optimalPositioning = on != 0; }
    void SetConservativeMode() override { _conservative = true; }
    int Run(double tolerance, bool compact) override;
    void SetVertexClusterToKeep(KIVMeshCleanerVertexClusterToKeep* clusters) override { _clusters = clusters; }
    void AddFrozenVertex(int vertex) override { _frozen.insert(vertex); }

private:
    using Key = KIVMeshTopology::Key;
    using Edge = KIVMeshTopology::Edge;
    using Spoke = KIVMeshTopology::Spoke;
    using TrianglePair = KIVMeshTopology::TrianglePair;
    static constexpr int kNone = KIVMeshTopology::kNone;

    enum Status : int {
        kCannotWalk = 3,
        kBadTriangle = 4,
        kMeshFailure = 11,
        kNoOtherVertex = 17,
        kBadArgument = kiv::kNullInput,
    };

    int BuildTopology();
    int ChooseFrame(double tolerance, int& exponent) const;
    bool HasEdgesInRange(int exponent) const;
    bool EnterFrame(int exponent);
    int Clean(double tolerance);
    int CompactMesh();
    int RemoveUnusedVertices();
    bool IsKept(int vertex) const;
    bool ReadPosition(int vertex, KIVMathPoint& position) const { return _mesh->GetPosition(vertex, position) == 0; }
    bool ReadPoints(KIVMeshFacet& facet) const;
    bool ReadFacet(int triangle, KIVMeshFacet& facet) const;
    int GetOppositeVertices(const Edge& edge, int& a, int& b) const;
    int ReplaceTriangle(int edge, int oldTriangle, int newTriangle);

    // KIVMeshCleaner_Flip.cpp

    struct FlipCandidate {
        double delta;
        Key key;
        int edge;

        std::partial_ordering operator<=>(const FlipCandidate&) const = default;
    };
    using FlipCandidates = KIVEdgeQueue<FlipCandidate, std::less<>>;

    int FlipUntilStable();
    int FlipPass(int& count);
    double TriangleEnergy(int p, int q, int r, int& code) const;
    int ComputeFlipGain(const Edge& edge, double& delta, double& ratio) const;
    int RequeueFlipCandidate(int edge, FlipCandidates& candidates) const;
    bool IsFlipValid(const Edge& edge) const;
    int FlipEdge(int edge, FlipCandidates& candidates);
    int FlipInMesh(const Edge& edge, int a, int b, TrianglePair& added);
    int RequeueAroundFlip(int edge, const Key& oldEnds, FlipCandidates& candidates) const;

    // KIVMeshCleaner_CollapsePass.cpp

    enum class Criterion { Distance, Area };
    struct CollapseCandidate;
    struct CollapseState;

    /// The tolerance is the caller's, in its units.
    int CollapsePass(Criterion criterion, double tolerance);
    int TryCollapse(const CollapseCandidate& candidate, CollapseState& state);
    void PrefetchAround(int vertex, const CollapseState& state) const;
    void ChooseBeforeRelocation(int kept, std::span<const Spoke> ring, CollapseState& state) const;
    void RecomputeCollapseCandidates(std::span<const Spoke> ring, CollapseState& state, double collapsedCost) const;
    void AddCollapseCandidate(int edge, CollapseState& state, double previous, bool putOff) const;
    void ChooseCollapse(CollapseCandidate candidate, CollapseState& state, double previous) const;
    double GetMoveCost(int vertex, const Spoke& along, CollapseState& state) const;
    void CostMovesOf(int vertex, CollapseState& state) const;
    double ComputeCollapseCost(const KIVVertexFan& moved, int onto, const CollapseState& state) const;
    bool ReadFan(int vertex, CollapseState& state) const;
    bool IsPinned(int vertex, int target, CollapseState& state) const;
    bool IsCollapseValid(const Edge& edge) const;
    bool HasTriangle(int edge, int vertex) const;

    // KIVMeshCleaner_Collapse.cpp

    int Collapse(int edge, bool removeFirst, bool keptPinned);
    int FoldEdges(int edge, int kept, int removed);
    int ComputeOptimalDisplacement(const Edge& edge, int kept, KIVMathVector& delta) const;
    int GetTrianglePlane(int triangle, KIVMathVector& normal, KIVMathPoint& origin) const;
    void TraceCollapse(int removed) const;

    KIVIPolyMesh* _mesh; // during a Run, its frame when that is scaled
    KIVMeshTopology _topology;
    int _topologyStatus = 0; // of the last BuildTopology
    std::set<int> _frozen;
    static constexpr double kUnsetLength = -1;     // callers also give it, to mean no limit
    static constexpr double kMinTolerance = 1e-20; // below it, a collapse pass collapses nothing

    double _minimumEdgeLength = kUnsetLength;
    bool _isLengthSet = false;
    bool _isLengthRefused = false; // the last length given was negative, but not kUnsetLength, and Run refuses it

    // The frame of the last Run: the caller's positions times 2^exponent, and the lengths that it judges by there.
    std::unique_ptr<KIVScaledPolyMesh> _frame; // null when the caller's positions are used as they are
    int _frameExponent = 0;
    double _frameEdgeLength = kUnsetLength;
    double _flipEnergyFloor = 0;
    double _relocationWeight = 0; // L^4 / 2, and 1 / 2 without L
    KIVMeshCleanerVertexClusterToKeep* _clusters = nullptr;
    std::unique_ptr<KIVPolyBarCollapseOper> _validator;
    bool _optimalPositioning = true;
    bool _conservative = false;
    int _debugLevel;
};
