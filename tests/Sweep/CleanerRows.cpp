/*
 * Defines the sweep's rows for the mesh cleaner, once in its normal and once in its conservative
 * mode, and for the vertex clusters it has to keep. The mesh is cleaned in place, so each function
 * converts the input into a mesh of its own and reads the result back from it. Cleaners get plain
 * pointers to mesh and clusters, which are therefore declared first and destroyed last.
 */
#include "KIVMeshCleanerVertexClusterToKeep.h"
#include "KIVSurfMeshCleaner.h"
#include "PolyMeshes.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace sweep {
namespace {

using Cleaner = std::unique_ptr<KIVSurfMeshCleaner>;
using Clusters = std::unique_ptr<KIVMeshCleanerVertexClusterToKeep>;

// The mode is a template argument so that each instance is a plain function that fits into the
// table.
template <bool kConservative>
Outcome Clean(const Input& input) {
    const auto mesh = support::ToPolyMesh(input.mesh);
    const Clusters clusters(KIVMeshCleanerVertexClusterToKeep::CreateVertexClusterToKeep());
    // Puts five vertices into cluster 1. The numbers are fixed, so a small input may not have all
    // of them.
    for (int vertex = 18; vertex <= 22; ++vertex) clusters->AddVertexToCluster(vertex, 1);

    const Cleaner cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    cleaner->SetVertexClusterToKeep(clusters.get());
    cleaner->SetMinimumEdgeLength(0.01 * input.size);
    if (kConservative) cleaner->SetConservativeMode();
    // Both lengths follow the input's size; the tolerance is five times the minimum edge length.
    if (cleaner->Run(0.05 * input.size, true) != 0) return kRefused;
    return support::FromPolyMesh(*mesh).coordinates;
}

// Shares one cleaner across refused and accepted runs, so the order matters: the mesh is compared
// with the input before the first run that may change it.
void MisuseCleaner(const Input& input) {
    EXPECT_EQ(Cleaner(KIVSurfMeshCleaner::Create(nullptr))->Run(1, true), 1);

    const auto mesh = support::ToPolyMesh(input.mesh);
    const Cleaner cleaner(KIVSurfMeshCleaner::Create(mesh.Get()));
    cleaner->SetVertexClusterToKeep(nullptr);
    cleaner->AddFrozenVertex(-7);
    // The casts make the list one type, as NAN and INFINITY are floats.
    for (const double tolerance : {double(NAN), double(INFINITY), -double(INFINITY)})
        EXPECT_EQ(cleaner->Run(tolerance, true), 666);
    cleaner->SetMinimumEdgeLength(-5);
    // The tolerance is fine here; the negative length alone causes the refusal.
    EXPECT_EQ(cleaner->Run(0.05 * input.size, true), 666);
    EXPECT_EQ(support::FromPolyMesh(*mesh).triangles, input.mesh.triangles);
    EXPECT_EQ(support::FromPolyMesh(*mesh).coordinates, input.mesh.coordinates);
    EXPECT_EQ(cleaner->Run(-1, true), 666); // until a length is given again

    cleaner->SetMinimumEdgeLength(NAN);
    // With the length replaced, a negative tolerance is accepted, unlike an infinite one.
    EXPECT_EQ(cleaner->Run(-1, true), 0); // collapses nothing
    EXPECT_EQ(support::FromPolyMesh(*mesh).coordinates, input.mesh.coordinates);
    EXPECT_EQ(cleaner->Run(0.05 * input.size, true), 0);
    for (const double x : support::FromPolyMesh(*mesh).coordinates) EXPECT_TRUE(std::isfinite(x));

    // -1 is the length held until one is set. Given again, even after a refused one, it cleans triangles of this size
    // as if no length had been set.
    const auto unset = support::ToPolyMesh(input.mesh), reset = support::ToPolyMesh(input.mesh);
    EXPECT_EQ(Cleaner(KIVSurfMeshCleaner::Create(unset.Get()))->Run(0.05 * input.size, true), 0);
    const Cleaner resetCleaner(KIVSurfMeshCleaner::Create(reset.Get()));
    resetCleaner->SetMinimumEdgeLength(-5);
    resetCleaner->SetMinimumEdgeLength(-1);
    EXPECT_EQ(resetCleaner->Run(0.05 * input.size, true), 0);
    // Proves that cleaning took place; two untouched meshes would be equal as well.
    EXPECT_LT(support::FromPolyMesh(*reset).NbTriangles(), input.mesh.NbTriangles());
    EXPECT_EQ(support::FromPolyMesh(*reset).triangles, support::FromPolyMesh(*unset).triangles);
    EXPECT_EQ(support::FromPolyMesh(*reset).coordinates, support::FromPolyMesh(*unset).coordinates);
}

void MisuseClusters(const Input&) {
    const Clusters clusters(KIVMeshCleanerVertexClusterToKeep::CreateVertexClusterToKeep());
    // Removing from an empty set must do nothing, and the count of 1 at the end confirms it.
    clusters->RemoveVertex(1);
    clusters->AddVertex(std::numeric_limits<int>::min());
    // The smallest int is an ordinary vertex number here, and being alone makes it the last of its
    // cluster.
    EXPECT_TRUE(clusters->IsLastOfCluster(std::numeric_limits<int>::min()));
    EXPECT_EQ(clusters->GetNbVertices(), 1);
}

// Each misuse function hangs on one row, so the cluster checks ride along with the conservative
// mode without depending on it.
const Rows kRows{{"MeshCleaner", Clean<false>, MisuseCleaner},
                 {"ConservativeMeshCleaner", Clean<true>, MisuseClusters}};

} // namespace
} // namespace sweep
