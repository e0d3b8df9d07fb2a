/*
 * Checks the editing of an indexed triangle mesh, the rules that decide whether an edge may
 * collapse, and the stream written for a pair of meshes. Each case starts from a small
 * TriangleMesh, whose vertices count from 0, and turns it into a poly mesh, whose vertices and
 * triangles count from 1. The edits report success as 0, so expecting anything but 0 means
 * expecting a refusal.
 */
#include "KIVMathStream.h"
#include "KIVPolyBarCollapseOper.h"
#include "KIVPolyMeshMappingFunction.h"
#include "PolyMeshes.h"

#include <gmock/gmock.h>

namespace {

using namespace support;
using testing::ElementsAre;

TEST(PolyMesh, KeepsIndicesAndCornerOrderThroughEdits) {
    const auto mesh = ToPolyMesh(Sheet(2, 1, 2, 1, 0)); // 1 2 3 below 4 5 6; triangles 125 154 236 265
    std::vector<int> indices;
    int corners[3];
    EXPECT_NE(mesh->RemoveVertex(2), 0);
    // Putting 5 in place of 2 leaves 125 and 265 with two distinct corners, so they go, while 154
    // stays and 236 becomes 5 3 6. Only then is 2 free of triangles and removable; the same call
    // was refused above.
    ASSERT_EQ(mesh->MergeVertices(5, 2), 0);
    ASSERT_EQ(mesh->RemoveVertex(2), 0);
    ASSERT_EQ(mesh->Compact(), 0);
    mesh->ListTriangles(indices);
    EXPECT_THAT(indices, ElementsAre(2, 3));
    ASSERT_EQ(mesh->GetTriangle(3, corners), 0);
    EXPECT_THAT(corners, ElementsAre(5, 3, 6));

    // The last argument decides whether vertices left without a triangle go too: with 0, vertices
    // 1 and 4 outlive triangle 2; with 1, triangle 3 takes 5, 3 and 6 along.
    mesh->RemoveTriangle(2, 0);
    mesh->RemoveTriangle(3, 1);
    mesh->ListVertices(indices);
    EXPECT_THAT(indices, ElementsAre(1, 4));

    KIVMathPoint point;
    for (const int absent : {-1, 0, 2, 7}) {
        const int triangle[3] = {1, 4, absent};
        EXPECT_NE(mesh->GetPosition(absent, point), 0);
        EXPECT_NE(mesh->GetTriangle(absent, corners), 0);
        EXPECT_NE(mesh->AddTriangle(triangle, corners[0]), 0);
        EXPECT_NE(mesh->MergeVertices(1, absent), 0);
    }
}

TEST(BarCollapse, AllowsOnlyWhatKeepsTheSurface) {
    const std::vector<KIVMathPoint> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Counted from 1, vertices 1 and 2 share the neighbours 4 and 5 through their two triangles,
    // and also 3, though 1 2 3 is no triangle. Merging them would lay 2 3 4 onto 1 3 4.
    const TriangleMesh bipyramid = MakeMesh(points, {0, 1, 3, 1, 2, 3, 2, 0, 3, 1, 0, 4, 2, 1, 4, 0, 2, 4});
    const TriangleMesh grid = Sheet(2, 2, 2, 2, 0);
    const struct {
        const char* name;
        TriangleMesh mesh;
        int kept, removed;
        bool allowed;
        KIVMathPoint position{1, 0, 0};
        // Only an edge that gets shorter can break the limit. Moving vertex 5 to (1, 1.9) leaves
        // 0.1 to vertex 8 at (1, 2), below 0.5; moving it to (1, 0) shortens nothing, so even a
        // limit of 100 passes.
        double minimumLength = -1;
        bool checkNormals = false;
    } cases[] = {
        {"inner vertex onto the border", grid, 2, 5, true},
        {"border vertex inwards", grid, 5, 2, true},
        {"along the border", grid, 2, 3, true},
        {"no such edge", grid, 3, 5, false},
        {"from border to border", grid, 2, 6, false},
        {"lone triangle", MakeMesh(points, {0, 1, 2}), 1, 2, false},
        {"tetrahedron", MakeMesh(points, {0, 1, 3, 1, 2, 3, 2, 0, 3, 1, 0, 2}), 1, 2, false},
        {"apex", bipyramid, 1, 4, true},
        {"third common neighbour", bipyramid, 1, 2, false},
        {"turned over", grid, 2, 5, false, {1, 3, 0}, -1, true},
        {"not turned over", grid, 2, 5, true, {1, 0, 0}, -1, true},
        {"edge made short", grid, 2, 5, false, {1, 1.9, 0}, 0.5},
        {"short edges made longer", grid, 2, 5, true, {1, 0, 0}, 100},
    };
    for (const auto& c : cases) {
        const auto mesh = ToPolyMesh(c.mesh);
        KIVPolyBarCollapseOper collapse(mesh.Get());
        collapse.SetCheckNormals(c.checkNormals);
        collapse.SetMinimumEdgeLength(c.minimumLength);
        collapse.SetBarToCollapse(c.kept, c.removed, c.position);
        EXPECT_EQ(collapse.CheckBeforeRun(), c.allowed) << c.name;
    }
}

TEST(MappingFunction, HoldsAndWritesBothMeshes) {
    const TriangleMesh meshes[2] = {SphericalCap(1), Sheet(1, 1, 1, 1)};
    // The poly meshes are temporaries that end with this statement, so the function has to hold
    // its own references for Stream to work afterwards.
    const auto function = KIVRef<KIVPolyMeshMappingFunction>::Adopt(
        new KIVPolyMeshMappingFunction(ToPolyMesh(meshes[0]).Get(), ToPolyMesh(meshes[1]).Get(), nullptr));
    KIVMathStream stream;
    ASSERT_EQ(function->Stream(stream), 0);

    const auto readLong = [&] {
        int value;
        stream.ReadLong(value);
        return value;
    };
    // Each mesh is written as its vertex count, a number and a point per vertex, its triangle
    // count, then three corners per triangle without a triangle number.
    for (const TriangleMesh& mesh : meshes) {
        ASSERT_EQ(readLong(), 4);
        for (int vertex = 0; vertex < 4; ++vertex) {
            KIVMathPoint point;
            EXPECT_EQ(readLong(), vertex + 1);
            stream.ReadPoint(point);
            EXPECT_EQ(point, mesh.Point(vertex));
        }
        ASSERT_EQ(readLong(), 2);
        for (const int vertex : mesh.triangles) EXPECT_EQ(readLong(), vertex + 1);
    }
    EXPECT_EQ(stream.GetRemainingBytes(), 0u);
}

} // namespace
